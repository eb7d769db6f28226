// Books built by the real program from the tests' games, then played from,
// learned into and damaged.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "support/board_fixture.h"
#include "support/engine_run.h"

namespace {

std::string TestDataPath(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/book/")) + "/data/" + name;
}

const unsigned char* Bytes(const std::string& text, size_t at) {
  return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

// Every record of a book file by key, checking the layout on the way.
std::map<uint64_t, BookRecord> ReadWholeBook(const std::string& book) {
  std::map<uint64_t, BookRecord> records;
  EXPECT_GE(book.size(), static_cast<size_t>(book_first_cluster + 4));
  if (book.size() < static_cast<size_t>(book_first_cluster + 4)) return records;
  EXPECT_EQ(UnpackLe32(Bytes(book, book.size() - 4)), 0x00160000u);
  for (int slot = 0; slot < book_index_slots; slot++) {
    uint32_t offset = UnpackLe32(Bytes(book, 4 * slot));
    if (offset == 0xFFFFFFFFu) continue;
    EXPECT_GE(offset, static_cast<uint32_t>(book_first_cluster));
    EXPECT_LE(offset + 4, book.size() - 4);
    uint32_t count = UnpackLe32(Bytes(book, offset));
    uint64_t previous = 0;
    for (uint32_t i = 0; i < count; i++) {
      size_t at = offset + 4 + 16 * static_cast<size_t>(i);
      BookRecord record{UnpackLe64(Bytes(book, at)), UnpackLe32(Bytes(book, at + 8)), UnpackLeFloat(Bytes(book, at + 12))};
      EXPECT_EQ(BookSlot(record.position_key), slot);
      if (i) {
        EXPECT_GT(record.position_key, previous);
      }
      previous = record.position_key;
      records[record.position_key] = record;
    }
  }
  return records;
}

class BookSessionTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    directory_ = MakeTemporaryDirectory();
    for (const char* name : {"book_games.pgn", "start_book.pgn"})
      WriteWholeFile(directory_ + "/" + name, ReadWholeFile(TestDataPath(name)));
  }
  EngineRun Run(const std::string& input, std::vector<std::string> arguments = {}, long file_size_limit = 0) {
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("log.", 0) == 0 || name.rfind("game.", 0) == 0) std::filesystem::remove(entry.path());
    }
    EngineLaunch launch;
    launch.working_directory = directory_;
    launch.arguments = arguments;
    launch.input = input;
    launch.file_size_limit = file_size_limit;
    return RunEngine(launch);
  }
  // The log of the last run: the book lines that xboard mode keeps off the screen.
  std::string Log() { return ReadWholeFile(directory_ + "/log.001"); }
  bool UsedBook() { return Log().find("               book moves {") != std::string::npos; }
  std::string Book(const char* name = "book.bin") { return ReadWholeFile(directory_ + "/" + name); }
  // The book key of the last move of the line (SAN words) from the initial position or the FEN.
  uint64_t KeyAfter(const std::vector<std::string>& line, const std::string& fen = "") {
    SearchBlock* root = Root();
    start_fen[0] = 0;
    SetInitialPosition(root, &root->ply_status[0]);
    if (!fen.empty()) SetUpFen(fen);
    uint64_t key = 0;
    int side = wtm;
    for (const std::string& san : line) {
      char text[32];
      CopyBoundedText(text, san.c_str(), sizeof text);
      Move move = SanToMove(root, text, 0, side, 1, 0);
      EXPECT_NE(move, 0u) << san;
      uint64_t parent = root->position.hash_key;
      PlayGameMove(root, move, side);
      key = ComputeBookKey(parent, root->position.hash_key, side);
      side ^= 1;
    }
    return key;
  }
  // The byte offset of the cluster holding the moves out of the initial position.
  uint32_t InitialClusterOffset(const std::string& book) {
    SetInitialPosition(Root(), &Root()->ply_status[0]);
    return UnpackLe32(Bytes(book, 4 * BookSlot(Root()->position.hash_key)));
  }
  void Patch(const char* name, size_t at, uint32_t value) {
    std::string book = Book(name);
    memcpy(&book[at], PackLe32(value), 4);
    WriteWholeFile(directory_ + "/" + name, book);
  }
  std::string directory_;
};

bool Has(const EngineRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

// One word of a book file overwritten, and what the engine says about it.
struct BookDamage {
  const char* what;
  size_t at;
  uint32_t value;
  const char* message;
};

TEST_F(BookSessionTest, BuiltBookHoldsEveryMoveWithItsCountsResultsAndMarks) {
  EngineRun run = Run("book create book_games.pgn 20\nquit\n");
  for (const char* line : {"ERROR!  move 2: Ke3 is illegal (line 38)\n", "parsed 38 moves (7 games).\n",
                           "found 1 errors during parsing.\n", "book contains 23 unique positions.\n",
                           "deepest book line was 10 plies.\n"})
    EXPECT_TRUE(Has(run, line)) << line << run.output;
  std::map<uint64_t, BookRecord> records = ReadWholeBook(Book());
  EXPECT_EQ(records.size(), 23u);
  struct Expected {
    std::vector<std::string> line;
    uint32_t status_played;
  } expected[] = {
      // Six games, won by either side or unrecorded, never drawn.
      {{"e4"}, 0xA0000006u},
      {{"d4"}, 0x40000001u},
      {{"e4", "c5"}, 0x20000001u},
      // "!!" in one game; the unrecorded results count as both sides' wins.
      {{"e4", "e5", "Nf3"}, 0xB0000004u},
      {{"e4", "e5", "Nf3", "Nf6"}, 0xAA000001u},
      {{"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6"}, 0xA0000001u},
  };
  for (const Expected& e : expected) {
    auto found = records.find(KeyAfter(e.line));
    ASSERT_NE(found, records.end()) << e.line.back();
    EXPECT_EQ(found->second.status_played, e.status_played) << e.line.back();
    EXPECT_EQ(found->second.learn, 0.0f);
  }
  // Moves after the illegal one and inside the variation are not in the book.
  EXPECT_EQ(records.count(KeyAfter({"e4", "e5", "f4"})), 0u);
  EXPECT_FALSE(PathExists(directory_ + "/sort.1"));
}

TEST_F(BookSessionTest, MinimumPlayMaximumPlyAndWinLoseDiscardMoves) {
  struct Case {
    const char* command;
    const char* line;
    size_t positions;
  } cases[] = {
      {"book create book_games.pgn 20 2", "discarded 18 moves (minplayed=2).\n", 5},
            // The rest of each game counts as beyond maxply, the illegal king move included.
      {"book create book_games.pgn 2", "discarded 27 moves (maxply=2).\n", 5},
      // e5 won 2 and lost 5 for black: 5 x 0.5 > 2.
      {"book create book_games.pgn 20 0 50", "(win/lose=50.0%).\n", 0},
  };
  for (const Case& c : cases) {
    EngineRun run = Run(std::string(c.command) + "\nquit\n");
    EXPECT_TRUE(Has(run, c.line)) << c.command << run.output;
    std::map<uint64_t, BookRecord> records = ReadWholeBook(Book());
    if (c.positions) {
      EXPECT_EQ(records.size(), c.positions) << c.command;
    }
  }
  std::map<uint64_t, BookRecord> records = ReadWholeBook(Book());
  EXPECT_EQ(records.count(KeyAfter({"e4", "e5"})), 0u);
  EXPECT_EQ(records.count(KeyAfter({"e4", "c5"})), 1u);
  EXPECT_EQ(records.count(KeyAfter({"d4"})), 1u);
}

TEST_F(BookSessionTest, EnginePlaysItsBookMovesAndLeavesTheBookWhenItEnds) {
  Run("book create book_games.pgn 20\nquit\n");
  EngineRun run = Run("new\nsd 2\ngo\ne5\nNc6\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(run, "move e4\n")) << run.output;
  EXPECT_NE(Log().find("               book moves {e4}\n"), std::string::npos) << Log();
  EXPECT_TRUE(Has(run, "move Nf3\n")) << run.output;
  EXPECT_TRUE(Has(run, "move Bb5\n") || Has(run, "move Bc4\n")) << run.output;
  // As black: the reply comes from the games that answered 1. e4.
  EngineRun black = Run("new\nsd 2\ne4\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(black, "move e5\n") || Has(black, "move c5\n")) << black.output;
  // A move marked weak (white never won with 1. d4) is not played; a line out of book is searched.
  EngineRun off = Run("new\nsd 2\nd4\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(off, "move ")) << off.output;
  EXPECT_FALSE(UsedBook()) << Log();
  EngineRun disabled = Run("book off\nnew\nsd 1\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(disabled, "book file disabled.\n"));
  EXPECT_FALSE(UsedBook()) << Log();
  EXPECT_TRUE(Has(disabled, "move ")) << disabled.output;
}

TEST_F(BookSessionTest, StartBookMovesComeFirst) {
  Run("book create book_games.pgn 20\nbooks create start_book.pgn 10\nquit\n");
  std::map<uint64_t, BookRecord> start = ReadWholeBook(Book("books.bin"));
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[KeyAfter({"d4"})].status_played, 0xA0000064u);
  // The main book is still the one built from the games.
  EXPECT_EQ(ReadWholeBook(Book()).size(), 23u);
  EngineRun run = Run("new\nsd 2\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(run, "move d4\n")) << run.output;
}

TEST_F(BookSessionTest, LearningWritesTheBookMoveAndClearingUndoesIt) {
  Run("book create book_games.pgn 20\nquit\n");
  uint64_t e4 = KeyAfter({"e4"}), d4 = KeyAfter({"d4"});
  // The mate learns the result (three pawns for white); the game's end then
  // averages in what the two searches out of book said.
  EngineRun run = Run("new\nsd 3\ngo\ng5\nf6\nquit\n", {"xboard"});
  ASSERT_TRUE(Has(run, "move e4\n")) << run.output;
  ASSERT_TRUE(Has(run, "move Qh5#\n")) << run.output;
  std::map<uint64_t, BookRecord> learned = ReadWholeBook(Book());
  EXPECT_GT(learned[e4].learn, 1.5f);
  EXPECT_EQ(learned[d4].learn, 0.0f);
  EXPECT_EQ(learned[e4].status_played, 0xA0000006u);
  Run("learn c\nquit\n");
  EXPECT_EQ(ReadWholeBook(Book())[e4].learn, 0.0f);
}

TEST_F(BookSessionTest, DamagedBooksAreReportedAndTheEngineStillPlays) {
  Run("book create book_games.pgn 20\nquit\n");
  std::string book = Book();
  uint32_t cluster = InitialClusterOffset(book);
  ASSERT_GE(cluster, static_cast<uint32_t>(book_first_cluster));
  const BookDamage cases[] = {
      {"cluster count beyond the buffer", cluster, 0x7FFFFFFFu, "holds 2147483647 records"},
      {"cluster count past the end", cluster, 900, "cut short"},
      {"cluster offset past the end", 4 * static_cast<size_t>(BookSlot(Root()->position.hash_key)), 0x7FFFFF00u,
       "cannot be read"},
      {"cluster offset negative", 4 * static_cast<size_t>(BookSlot(Root()->position.hash_key)), 0x80000000u, nullptr},
      {"cluster offset inside the index", 4 * static_cast<size_t>(BookSlot(Root()->position.hash_key)), 0x100u,
       "lies inside the index"},
  };
  for (const BookDamage& c : cases) {
    WriteWholeFile(directory_ + "/book.bin", book);
    Patch("book.bin", c.at, c.value);
    EngineRun run = Run("new\nsd 1\ngo\nquit\n", {"xboard"});
    if (c.message) {
      EXPECT_TRUE(Has(run, c.message)) << c.what << run.output;
    }
    EXPECT_TRUE(Has(run, "move ")) << c.what << run.output;
    EXPECT_FALSE(UsedBook()) << c.what;
    EXPECT_EQ(run.exit_code, 0) << c.what;
  }
  // Cut inside its index (its version word kept), the file is not used at all.
  WriteWholeFile(directory_ + "/book.bin", book.substr(0, 996) + book.substr(book.size() - 4));
  EngineRun cut = Run("new\nsd 1\ngo\nlearn clear\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(cut, "ERROR!  book.bin is cut short (1000 bytes), it is not used")) << cut.output;
  EXPECT_TRUE(Has(cut, "move ")) << cut.output;
  EXPECT_EQ(cut.exit_code, 0);
}

TEST_F(BookSessionTest, BookSettingsAndTheirMessages) {
  EngineRun run = Run(
      "book\nbook random 2\nbook random\nbook width 3\nbook trigger 7\nbook mask accept !!\nbook mask x\n"
      "bookw freq 0.5\nbookw\nshow book\nshow book\nshow\nlearn 3\nlearn 0\nbook create\n"
      "book create missing.pgn 10\nbook on\nquit\n");
  for (const char* line :
       {"usage:  book [option] [filename] [maxply] [minplay]\n", "valid options are 0-1.\n", "usage:  book random <n>\n",
        "choose from 3 best moves.\n", "search book moves if the most popular was not played\n", "at least 7 times.\n",
        "usage:  book mask accept|reject value\n", "frequency (freq)..............0.50\n",
        "static evaluation (eval)......0.10\n", "show book statistics\n", "don't show book statistics\n",
        "usage:  show book\n", "book learning enabled\n", "result learning enabled\n", "book learning disabled\n",
        "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n",
        "file missing.pgn does not exist.\n", "unable to open book file [./book.bin].\n"})
    EXPECT_TRUE(Has(run, line)) << line << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

// Files the builder must leave alone: anything but the book, its games and the logs.
std::vector<std::string> StrayFiles(const std::string& directory) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("book.bin.", 0) == 0 || name.rfind("books.bin.", 0) == 0 || name.rfind("sort.", 0) == 0)
      stray.push_back(name);
  }
  return stray;
}

TEST_F(BookSessionTest, FailedBuildLeavesTheGoodBookInPlaceAndInUse) {
  Run("book create book_games.pgn 20\nquit\n");
  const std::string good = Book();
  WriteWholeFile(directory_ + "/tags_only.pgn", "[Event \"No moves\"]\n[Site \"Home\"]\n[Result \"*\"]\n\n*\n");
  struct Case {
    const char* command;
    const char* blocker;  // what already has the first chunk's name
    const char* message;
    rlim_t file_size_cap = RLIM_INFINITY;  // a full disc: no file grows beyond it
  } cases[] = {
      {"book create tags_only.pgn 20", nullptr, "ERROR - empty input PGN file\n"},
      {"book create book_games.pgn ten", nullptr, "ERROR!  ten is not a number.\n"},
      {"book create book_games.pgn 20 x", nullptr, "ERROR!  x is not a number.\n"},
      {"book create book_games.pgn 20", "directory", "ERROR!  sort.1 already exists or cannot be created.\n"},
      {"book create book_games.pgn 20", "file", "ERROR!  sort.1 already exists or cannot be created.\n"},
      {"book create book_games.pgn 20", nullptr, "ERROR!  write failed, disk probably full.\n", 100000},
  };
  const std::string chunk = directory_ + "/sort.1";
  for (const Case& c : cases) {
    std::string what = std::string(c.command) + (c.blocker ? std::string(" with sort.1 a ") + c.blocker : "");
    if (c.blocker && std::string(c.blocker) == "directory") std::filesystem::create_directory(chunk);
    if (c.blocker && std::string(c.blocker) == "file") WriteWholeFile(chunk, "a file of the user's\n");
    // Still the open book: its move is played in the same session.
    // The engine inherits the cap; past it a write fails instead of raising a signal.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit capped = saved;
    capped.rlim_cur = c.file_size_cap;
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &capped);
    EngineRun run = Run(std::string(c.command) + "\nnew\nsd 2\ngo\nquit\n", {"xboard"});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_TRUE(Has(run, c.message)) << what << run.output;
    // A number that is none stops the command before any build.
    if (!strstr(c.message, "not a number")) {
      EXPECT_TRUE(Has(run, "ERROR!  book not built, book.bin left as it was.\n")) << what << run.output;
    }
    EXPECT_FALSE(Has(run, "unique positions")) << what << run.output;
    EXPECT_TRUE(Has(run, "move e4\n")) << what << run.output;
    EXPECT_TRUE(UsedBook()) << what << Log();
    EXPECT_TRUE(Book() == good) << what;
    if (c.blocker && std::string(c.blocker) == "directory") {
      EXPECT_TRUE(std::filesystem::is_directory(chunk)) << what;
      std::filesystem::remove(chunk);
    }
    if (c.blocker && std::string(c.blocker) == "file") {
      EXPECT_EQ(ReadWholeFile(chunk), "a file of the user's\n") << what;
      std::filesystem::remove(chunk);
    }
    EXPECT_EQ(StrayFiles(directory_), std::vector<std::string>{}) << what;
    EXPECT_EQ(run.exit_code, 0) << what;
  }
}

TEST_F(BookSessionTest, BuiltBooksTakeTheOldOnesPlaceInTheSameSession) {
  WriteWholeFile(directory_ + "/d4_games.pgn", "[Site \"Home\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 1-0\n");
  WriteWholeFile(directory_ + "/e4_start.pgn", "[Site \"Home\"]\n[Result \"*\"]\n\n1. e4 {play 100} e5 *\n");
  Run("book create book_games.pgn 20\nbooks create start_book.pgn 10\nquit\n");
  // The start book says d4; once rebuilt it says e4.
  EngineRun start = Run("books create e4_start.pgn 10\nnew\nsd 2\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(start, "move e4\n")) << start.output;
  // With the start book off, the main book rebuilt from d4 games is the one in use.
  EngineRun main = Run("book create d4_games.pgn 20\nnew\nsd 2\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(main, "move e4\n")) << main.output;
  std::filesystem::remove(directory_ + "/books.bin");
  main = Run("book create book_games.pgn 20\nbook create d4_games.pgn 20\nnew\nsd 2\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(main, "move d4\n")) << main.output;
  EXPECT_TRUE(UsedBook()) << Log();
  EXPECT_EQ(ReadWholeBook(Book()).size(), 3u);
  EXPECT_EQ(StrayFiles(directory_), std::vector<std::string>{});
  // A special player's start book, open on its own, is read anew once rebuilt.
  Run("book create book_games.pgn 20\nspecial create start_book.pgn 10\nquit\n");
  EngineRun special = Run("list SP +bob book special\nname bob\nspecial create e4_start.pgn 10\nsd 2\ngo\nquit\n",
                          {"xboard"});
  EXPECT_TRUE(Has(special, "move e4\n")) << special.output;
  // Any other output naming an open book is refused: the books stay whole and in use.
  const std::string main_book = Book(), special_book = Book("special.bin");
  EngineRun refused =
      Run("list SP +bob book special\nname bob\nsavegame book.bin\nsavepos ./special.bin\nsd 2\ngo\nquit\n",
          {"xboard"});
  EXPECT_TRUE(Has(refused, "ERROR!  book.bin is an open book file, nothing written.\n")) << refused.output;
  EXPECT_TRUE(Has(refused, "ERROR!  ./special.bin is an open book file, nothing written.\n")) << refused.output;
  EXPECT_TRUE(Has(refused, "move e4\n")) << refused.output;
  EXPECT_TRUE(Book() == main_book);
  EXPECT_TRUE(Book("special.bin") == special_book);
}

TEST_F(BookSessionTest, BookBehindALinkStaysALink) {
  Run("book create book_games.pgn 20\nquit\n");
  const std::string good = Book();
  // The link leads into another directory: the new book is made beside the file it replaces.
  std::filesystem::create_directory(directory_ + "/store");
  const std::string kept = directory_ + "/store/kept.bin";
  std::filesystem::rename(directory_ + "/book.bin", kept);
  std::filesystem::create_symlink("store/kept.bin", directory_ + "/book.bin");
  auto stored = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_ + "/store"))
      names.push_back(entry.path().filename().string());
    return names;
  };
  WriteWholeFile(directory_ + "/tags_only.pgn", "[Site \"Home\"]\n[Result \"*\"]\n\n*\n");
  EngineRun failed = Run("book create tags_only.pgn 20\nquit\n");
  EXPECT_TRUE(Has(failed, "ERROR - empty input PGN file\n")) << failed.output;
  EXPECT_TRUE(ReadWholeFile(kept) == good);
  // A full disc part way through the book: the book the link leads to stays whole and in use.
  failed = Run("book create book_games.pgn 20\nnew\nsd 2\ngo\nquit\n", {"xboard"}, 100000);
  EXPECT_TRUE(Has(failed, "ERROR!  write failed, disk probably full.\n")) << failed.output;
  EXPECT_TRUE(Has(failed, "ERROR!  book not built, book.bin left as it was.\n")) << failed.output;
  EXPECT_TRUE(Has(failed, "move e4\n")) << failed.output;
  EXPECT_TRUE(UsedBook()) << Log();
  EXPECT_TRUE(std::filesystem::is_symlink(directory_ + "/book.bin"));
  EXPECT_TRUE(ReadWholeFile(kept) == good);
  EXPECT_EQ(stored(), std::vector<std::string>{"kept.bin"});
  EXPECT_EQ(StrayFiles(directory_), std::vector<std::string>{});
  // A build that succeeds replaces the file the link leads to, and is used at once.
  WriteWholeFile(directory_ + "/d4_games.pgn", "[Site \"Home\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 1-0\n");
  EngineRun built = Run("book create d4_games.pgn 20\nnew\nsd 2\ngo\nquit\n", {"xboard"});
  EXPECT_TRUE(Has(built, "move d4\n")) << built.output;
  EXPECT_TRUE(std::filesystem::is_symlink(directory_ + "/book.bin"));
  EXPECT_EQ(ReadWholeBook(ReadWholeFile(kept)).size(), 3u);
  EXPECT_EQ(stored(), std::vector<std::string>{"kept.bin"});
}

TEST_F(BookSessionTest, EachGameStartsFromItsOwnSetUp) {
  const std::string black_to_move = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  const std::string white_to_move = "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2";
  WriteWholeFile(directory_ + "/set_up.pgn",
                 "[Event \"Set up\"]\n[Site \"Home\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n[FEN \"" + black_to_move +
                     "\"]\n\n2... Nc6 3. Bb5 a6 0-1\n\n"
                     "[Event \"Normal\"]\n[Site \"Home\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 1-0\n\n"
                     // A game whose only tag is its set-up, right after the moves of the last.
                     "[FEN \"" + white_to_move + "\"]\n\n2. g3 g6 *\n\n"
                     "[Event \"Normal\"]\n[Site \"Home\"]\n[Result \"1-0\"]\n\n1. e4 c5 1-0\n");
  EngineRun run = Run("book create set_up.pgn 20\nquit\n");
  EXPECT_TRUE(Has(run, "parsed 10 moves (3 games).\n")) << run.output;
  EXPECT_TRUE(Has(run, "found 0 errors during parsing.\n")) << run.output;
  std::map<uint64_t, BookRecord> records = ReadWholeBook(Book());
  EXPECT_EQ(records.size(), 10u);
  EXPECT_EQ(records[KeyAfter({"Nc6", "Bb5", "a6"}, black_to_move)].status_played, 0x20000001u);
  EXPECT_EQ(records[KeyAfter({"d4", "d5", "c4"})].status_played, 0x80000001u);
  EXPECT_EQ(records[KeyAfter({"g3", "g6"}, white_to_move)].status_played, 0x80000001u);
  EXPECT_EQ(records[KeyAfter({"e4", "c5"})].status_played, 0x80000001u);
}

TEST_F(BookSessionTest, StartBookKeepsTheLargerPlayPercentage) {
  WriteWholeFile(directory_ + "/two_games.pgn",
                 "[Site \"Home\"]\n[Result \"1-0\"]\n\n1. d4 {play 40} d5 1-0\n\n"
                 "[Site \"Home\"]\n[Result \"0-1\"]\n\n1. d4 {play 24} Nf6 {play 7} 0-1\n\n"
                 "[Site \"Home\"]\n[Result \"0-1\"]\n\n1. d4 {play 3} Nf6 {play 96} 0-1\n");
  Run("books create two_games.pgn 10\nquit\n");
  std::map<uint64_t, BookRecord> start = ReadWholeBook(Book("books.bin"));
  ASSERT_EQ(start.size(), 3u);
  // 40 | 24 would be 56 and 7 | 96 would be 103.
  EXPECT_EQ(start[KeyAfter({"d4"})].status_played, 0xA0000028u);
  EXPECT_EQ(start[KeyAfter({"d4", "Nf6"})].status_played, 0x20000060u);
}

TEST_F(BookSessionTest, ClearingLearnedValuesSkipsDamagedClusters) {
  Run("book create book_games.pgn 20\nquit\n");
  std::string book = Book();
  // Every record learned something, so that clearing shows where it wrote.
  std::vector<std::pair<int, uint32_t>> clusters;  // slot, offset
  for (int slot = 0; slot < book_index_slots; slot++) {
    uint32_t offset = UnpackLe32(Bytes(book, 4 * slot));
    if (offset != 0xFFFFFFFFu) clusters.push_back({slot, offset});
  }
  ASSERT_GE(clusters.size(), 3u);
  for (const auto& [slot, offset] : clusters)
    for (uint32_t i = 0; i < UnpackLe32(Bytes(book, offset)); i++)
      memcpy(&book[offset + 4 + 16 * i + 12], PackLeFloat(1.5f), 4);
  SetInitialPosition(Root(), &Root()->ply_status[0]);
  const int damaged = BookSlot(Root()->position.hash_key);
  const uint32_t damaged_offset = UnpackLe32(Bytes(book, 4 * damaged));
  const uint32_t other_offset = clusters[0].first == damaged ? clusters[1].second : clusters[0].second;
  const BookDamage cases[] = {
      {"index word inside the index", 4 * static_cast<size_t>(damaged), 0x100, "lies inside the index"},
      {"index word at another slot's cluster", 4 * static_cast<size_t>(damaged), other_offset,
       "holds moves of another position"},
      {"index word at the trailer", 4 * static_cast<size_t>(damaged), static_cast<uint32_t>(book.size() - 4),
       "cut short"},
      {"index word past the end", 4 * static_cast<size_t>(damaged), 0x7FFFFF00u, "cannot be read"},
      {"count running into the trailer", damaged_offset, static_cast<uint32_t>((book.size() - damaged_offset) / 16 + 1),
       "cut short"},
      {"count running into the next cluster", damaged_offset, UnpackLe32(Bytes(book, damaged_offset)) + 1,
       "holds moves of another position"},
  };
  for (const BookDamage& c : cases) {
    std::string damaged_book = book;
    memcpy(&damaged_book[c.at], PackLe32(c.value), 4);
    // What clearing must give: every learned value of every other cluster is 0, nothing else changes.
    std::string expected = damaged_book;
    for (const auto& [slot, offset] : clusters)
      if (slot != damaged)
        for (uint32_t i = 0; i < UnpackLe32(Bytes(book, offset)); i++)
          memcpy(&expected[offset + 4 + 16 * i + 12], PackLeFloat(0.0f), 4);
    WriteWholeFile(directory_ + "/book.bin", damaged_book);
    EngineRun run = Run("learn clear\nquit\n");
    EXPECT_TRUE(Has(run, c.message)) << c.what << run.output;
    EXPECT_TRUE(Has(run, "ERROR!  the learned values of book.bin could not all be cleared.\n")) << c.what;
    EXPECT_TRUE(Book() == expected) << c.what;
    EXPECT_EQ(run.exit_code, 0) << c.what;
  }
}

TEST(AnnotationMask, MarksReadLeftToRight) {
  struct Case {
    const char* text;
    int mask;
  } cases[] = {{"", 0}, {"??", 0x01}, {"?", 0x02}, {"=", 0x04}, {"!", 0x08}, {"!!", 0x10},
               {"?!", 0x0A}, {"!?", 0x0A}, {"???", 0x03}, {"+!!", 0x10}};
  for (const Case& c : cases) EXPECT_EQ(ParseAnnotationMask(c.text), c.mask) << c.text;
}

}  // namespace
