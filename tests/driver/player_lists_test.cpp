// The player lists through the real program.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

// Runs "list" and "name" commands in the real program and checks what it prints for each. Run
// sends all lines as the input of one engine run, and Answer cuts the output of one command out of
// it. Files a command needs must be written to the session's directory before Run, because the
// engine works there. Answer takes the first command with the given text, so the tests look for
// the answer to a repeated command in the whole output.
struct Session {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run;
  std::vector<std::string> commands;
  // Each command follows a marker line that is no command, so that its answer can be found.
  void Run(std::initializer_list<const char*> lines) {
    std::string input;
    for (const char* line : lines) {
      // The number is the command's index in commands, which Answer relies on: the first command
      // "list" is sent as "<0>" and then "list".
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
    size_t index = 0;
    while (index < commands.size() && commands[index] != command) index++;
    // The prompt holds the side and move number, so a session that plays a move would no longer
    // match it.
    std::string prompt = "White(1): ";
    size_t at = run.output.find("Illegal move: <" + std::to_string(index) + ">\n");
    if (at == std::string::npos) return "<no answer to " + command + ">";
    // The first prompt after the refused marker is the one at which the command was read; its
    // answer runs from there to the next prompt. Without a next prompt the length is huge and
    // substr takes the rest of the output.
    at = run.output.find(prompt, at) + prompt.size();
    return run.output.substr(at, run.output.find(prompt, at) - at);
  }
};

TEST(ListCommand, AddRemoveClearAndShow) {
  Session session;
  session.Run({"list", "list XX +a", "list GM +smith +Smith +smith", "list GM", "list GM -smith -nobody", "list GM",
               "list GM jones", "list C +deep clear", "list C"});
  const char* usage = "usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n";
  EXPECT_EQ(session.Answer("list"), usage);
  EXPECT_EQ(session.Answer("list XX +a"), usage);
  // A name already listed, in whatever case, brings a warning but is added all the same, so the
  // list then holds three entries.
  EXPECT_EQ(session.Answer("list GM +smith +Smith +smith"),
            "smith added to GM list.\nWarning: Smith is already in GM list.\nSmith added to GM list.\n"
            "Warning: smith is already in GM list.\nsmith added to GM list.\n");
  EXPECT_EQ(session.Answer("list GM"), "GM List:\nsmith\nSmith\nsmith\n");
  // One "-smith" removes one entry, the first that matches, and an unknown name is passed over
  // without a message.
  EXPECT_EQ(session.Answer("list GM -smith -nobody"), "smith removed from GM list.\n");
  EXPECT_EQ(session.Answer("list GM jones"), "error, name must be preceeded by +/- flag.\n");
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
  // The player is added before the book file is tried, so eve stays on the list, shown without a
  // book.
  EXPECT_EQ(session.Answer("list SP +eve book slow"), "eve added to SP list.\nERROR  book file ./slow.bin can not be opened\n");
  // A file word is never read past the words given.
  EXPECT_EQ(session.Answer("list SP +ann book"), "ann added to SP list.\n");
  // Without a name before them, "book" and "fast" are each taken as a name lacking its flag, hence
  // two errors. The GM list below takes no files and treats them the same way even after a name.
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

// Only the keys the usage line names are lists.
TEST(ListCommand, TheUsageNamesEveryKeyItTakes) {
  Session session;
  session.Run({"list P +a", "list P", "list AK +a", "list B +b", "list C +c", "list GM +d", "list IM +e", "list SP +f"});
  EXPECT_EQ(session.Answer("list P +a"), "usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n");
  EXPECT_EQ(session.Answer("list P"), "usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n");
  for (const char* key : {"AK +a", "B +b", "C +c", "GM +d", "IM +e", "SP +f"}) {
    std::string line = std::string("list ") + key;
    const char* blank = strchr(key, ' ');
    // For "AK +a", blank + 2 skips the blank and the plus and leaves "a"; the text up to blank is
    // "AK".
    EXPECT_EQ(session.Answer(line), std::string(blank + 2) + " added to " + std::string(key, blank) + " list.\n")
        << line;
  }
}

// A name is the same player whatever its case, on the list and in "name".
TEST(NameCommand, MatchesListedNamesWhateverTheirCase) {
  Session session;
  WriteWholeFile(session.directory + "/calm.tpf", "evaluation 1 123\n");
  // The order matters: "drawscore" must come while STOCKFISH is the opponent and "evaluation list"
  // after bOB's personality is loaded. The two Stockfish names differ in case, so Answer can tell
  // them apart.
  session.Run({"list C +StockFish", "list GM +Carlsen", "list IM +mcshane", "list SP +Bob personality calm.tpf",
               "name STOCKFISH", "rating 2600 2400", "drawscore", "name carlsen", "name McShane", "name bOB",
               "evaluation list", "list C -stockfish", "list C", "name Stockfish"});
  const struct {
    const char* name;
    const char* answer;
  } names[] = {
      {"name STOCKFISH", "Tolven 22.0 vs STOCKFISH\nplaying a computer!\n"},
      {"name carlsen", "Tolven 22.0 vs carlsen\nplaying a GM!\n"},
      {"name McShane", "Tolven 22.0 vs McShane\nplaying an IM!\n"},
      {"name bOB", "Tolven 22.0 vs bOB\nplaying a special player!\nLoading personality file ./calm.tpf\n"},
      {"name Stockfish", "Tolven 22.0 vs Stockfish\ntellicsnoalias"},
  };
  for (const auto& name : names) EXPECT_EQ(session.Answer(name.name).find(name.answer), 0u) << session.Answer(name.name);
  // Their settings apply: a computer's draw score ignores the ratings, the personality loads.
  EXPECT_EQ(session.Answer("drawscore"), "draw score set to    0.01 pawns.\n");
  EXPECT_NE(session.Answer("evaluation list").find("  1  pawn value                           123\n"),
            std::string::npos);
  // Removal ignores case too, and the message shows the name as typed, not as listed.
  EXPECT_EQ(session.Answer("list C -stockfish"), "stockfish removed from C list.\n");
  EXPECT_EQ(session.Answer("list C"), "C List:\n");
}

TEST(NameCommand, LoadsTheSpecialPlayersPersonality) {
  Session session;
  WriteWholeFile(session.directory + "/calm.tpf", "evaluation 1 123  -> pawn value\r\n");
  // The file is deleted between the two "name" commands, so the error at the second shows that it
  // is opened anew each time. "Bob" and "bob" keep the two answers apart.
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
  for (int i = 0; i < 64; i++) first += " +a" + std::to_string(i);
  // Together the two commands add a0 to a128, which is 129 names, one more than fits.
  for (int i = 64; i < 129; i++) second += " +a" + std::to_string(i);
  session.Run({first.c_str(), second.c_str(), "list IM"});
  EXPECT_NE(session.run.output.find("a127 added to IM list.\nERROR!  IM list is full at 128 entries\n"),
            std::string::npos);
  // The prompt right after a127 shows that the refused a128 was not stored.
  EXPECT_NE(session.run.output.find("a126\na127\nWhite(1): "), std::string::npos);
}

}  // namespace
