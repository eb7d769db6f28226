// The handshake and the hint as an interface sees them: any version from 2 on
// gets the feature block; a hint with no move to suggest sends nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"

namespace {

const char* const feature_block =
    "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
    "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
    "feature myname=\"Tolven-22.0\" name=1\n"
    "feature playother=1 colors=0\n"
    "feature variants=\"normal,nocastle\"\n"
    "feature done=1\n"
    "pong 1\n";

TEST(ProtocolReplies, EveryLaterVersionGetsTheFeatures) {
  for (const char* version : {"2", "3", "4", "99"}) {
    EngineLaunch launch;
    launch.arguments = {"xboard"};
    launch.input = std::string("protover ") + version + "\nping 1\n";
    EngineRun run = RunEngine(launch);
    EXPECT_NE(run.output.find(feature_block), std::string::npos) << version << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << version << run.output;
  }
}

TEST(ProtocolReplies, HintWithNothingToSuggestSendsNothing) {
  EngineLaunch launch;
  launch.arguments = {"xboard"};
  launch.input = "protover 2\nping 1\nhint\nping 2\n";
  EngineRun run = RunEngine(launch);
  size_t first = run.output.find("pong 1\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(first), "pong 1\npong 2\n");
}

}  // namespace
