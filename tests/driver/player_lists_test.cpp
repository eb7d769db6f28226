// The player lists through the real program.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

// Runs the real engine once on a scripted console session and checks the text printed for each
// command. Run numbers the commands, puts a marker line before each and keeps the whole output;
// Answer then cuts one command's part out of that output. Files a command refers to must therefore
// be written into the directory before Run is called. The cases cover editing and showing the
// player lists, book and personality files of SP players, and the limit on a list's length.
struct Session {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run;
  std::vector<std::string> commands;
  // Each command follows a marker line that is no command, so that its answer can be found.
  void Run(std::initializer_list<const char*> lines) {
    std::string input;
    for (const char* line : lines) {
      // The marker carries the index the command is about to get in commands, so the number must
      // be formed before the push_back below.
      input += "<" + std::to_string(commands.size()) + ">\n" + line + "\n";
      commands.push_back(line);
    }
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.input = input;
    run = RunEngine(launch);
  }
  // What the engine printed for the command.
  std::string Answer(const std::string& command) const {
    // The first equal command wins, so a line sent twice yields only its first answer; the second
    // has to be sought in the whole output. An unknown command leaves index at commands.size(),
    // for which no marker was sent.
    size_t index = 0;
    while (index < commands.size() && commands[index] != command) index++;
    // This fixed prompt fits only while White is to move at move 1, so the scripts here must not
    // play a move.
    std::string prompt = "White(1): ";
    size_t at = run.output.find("Illegal move: <" + std::to_string(index) + ">\n");
    if (at == std::string::npos) return "<no answer to " + command + ">";
    at = run.output.find(prompt, at) + prompt.size();
    // The answer lies between the prompt after the marker and the next prompt. If none follows,
    // the length computed from npos exceeds what is left and substr stops at the end.
    return run.output.substr(at, run.output.find(prompt, at) - at);
  }
};

TEST(ListCommand, AddRemoveClearAndShow) {
  Session session;
  session.Run({"list", "list XX +a", "list GM +smith +Smith +smith", "list GM", "list GM -smith -nobody", "list GM",
               "list GM jones", "list C +deep clear", "list C"});
  const char* usage = "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n";
  EXPECT_EQ(session.Answer("list"), usage);
  EXPECT_EQ(session.Answer("list XX +a"), usage);
  // Names are compared with case here: Smith is new, while the second smith draws a warning but is
  // still added as a third entry.
  EXPECT_EQ(session.Answer("list GM +smith +Smith +smith"),
            "smith added to GM list.\nSmith added to GM list.\nWarning: smith is already in GM list.\n"
            "smith added to GM list.\n");
  EXPECT_EQ(session.Answer("list GM"), "GM List:\nsmith\nSmith\nsmith\n");
  // One of the two smith entries goes, and a name that is not in the list is passed over without a
  // message.
  EXPECT_EQ(session.Answer("list GM -smith -nobody"), "smith removed from GM list.\n");
  EXPECT_EQ(session.Answer("list GM jones"), "error, name must be preceeded by +/- flag.\n");
  // Words act from left to right, so deep is added first and then cleared with the rest, which
  // leaves only the heading below.
  EXPECT_EQ(session.Answer("list C +deep clear"), "deep added to C list.\n");
  EXPECT_EQ(session.Answer("list C"), "C List:\n");
  // The removed slot is the first one again.
  EXPECT_NE(session.run.output.find("GM List:\nSmith\nsmith\n"), std::string::npos);
}

TEST(ListCommand, SpecialPlayersKeepTheirFiles) {
  Session session;
  WriteWholeFile(session.directory + "/fast.bin", "");
  WriteWholeFile(session.directory + "/calm.tpf", "");
  session.Run({"list SP +bob book fast personality calm.tpf", "list SP +eve book slow", "list SP +ann book",
               "list SP book fast", "list GM +x book fast", "list SP", "list SP -bob +carl", "list SP"});
  EXPECT_EQ(session.Answer("list SP +bob book fast personality calm.tpf"), "bob added to SP list.\n");
  // The missing book does not undo the addition: eve stays in the list, shown later without a
  // book.
  EXPECT_EQ(session.Answer("list SP +eve book slow"), "eve added to SP list.\nERROR  book file ./slow.bin can not be opened\n");
  // A file word is never read past the words given.
  EXPECT_EQ(session.Answer("list SP +ann book"), "ann added to SP list.\n");
  // With no player named before them, book and fast are each taken as a name without a flag, hence
  // two errors. A list other than SP treats them so even after a player.
  EXPECT_EQ(session.Answer("list SP book fast"),
            "error, name must be preceeded by +/- flag.\nerror, name must be preceeded by +/- flag.\n");
  EXPECT_EQ(session.Answer("list GM +x book fast"),
            "x added to GM list.\nerror, name must be preceeded by +/- flag.\n"
            "error, name must be preceeded by +/- flag.\n");
  EXPECT_EQ(session.Answer("list SP"), "SP List:\nbob  book=./fast.bin  personality=./calm.tpf\neve\nann\n");
  // A new player in the slot of a removed one starts without its files.
  EXPECT_EQ(session.Answer("list SP -bob +carl"), "bob removed from SP list.\ncarl added to SP list.\n");
  EXPECT_NE(session.run.output.find("SP List:\ncarl\neve\nann\n"), std::string::npos) << session.run.output;
}

TEST(NameCommand, LoadsTheSpecialPlayersPersonality) {
  Session session;
  WriteWholeFile(session.directory + "/calm.tpf", "evaluation 1 123  -> pawn value\r\n");
  // Bob finds the entry bob, and the two spellings also let Answer tell the two name commands
  // apart. Removing the file in between shows that each name command opens it again.
  session.Run({"list SP +bob personality calm.tpf", "name Bob", "evaluation list", "!rm calm.tpf", "name bob"});
  EXPECT_NE(session.Answer("name Bob").find("Loading personality file ./calm.tpf\n"), std::string::npos);
  EXPECT_NE(session.Answer("evaluation list").find("  1  pawn value                           123\n"),
            std::string::npos);
  EXPECT_NE(session.Answer("name bob").find("Loading personality file ./calm.tpf\n"
                                            "ERROR  personality file ./calm.tpf can not be opened\n"),
            std::string::npos)
      << session.run.output;
}

TEST(ListCommand, AListHoldsAtMost128Names) {
  Session session;
  std::string first = "list IM", second = "list IM";
  // The two lines carry a0 to a63 and a64 to a128, 129 names in all, so a127 is the 128th and a128
  // is the one refused.
  for (int i = 0; i < 64; i++) first += " +a" + std::to_string(i);
  for (int i = 64; i < 129; i++) second += " +a" + std::to_string(i);
  session.Run({first.c_str(), second.c_str(), "list IM"});
  EXPECT_NE(session.run.output.find("a127 added to IM list.\nERROR!  IM list is full at 128 entries\n"),
            std::string::npos);
  EXPECT_NE(session.run.output.find("a126\na127\nWhite(1): "), std::string::npos);
}

}  // namespace
