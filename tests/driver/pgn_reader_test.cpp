// The PGN reader item by item, on good and on malformed text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/board_fixture.h"

namespace {

// Feeds PGN text to ReadPgnItem through a temporary file and checks the item codes it returns and
// the text it leaves in the global command_line. Open fills and rewinds the file and calls the
// reader once without a file; Items then reads until -1. Tag values, the play count and the
// position also live outside the fixture, so a test looks at them right after the call that sets
// them. The last test gives single words to ReadMoveToken instead.
class PgnReaderTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // Allocated once and kept for later tests: TearDown does not free it.
    if (!tokens) tokens = static_cast<char(*)[token_size]>(calloc(token_buffers, token_size));
    CopyBoundedText(tag_event, "?", tag_size);
    CopyBoundedText(tag_white, "unknown", tag_size);
  }
  void TearDown() override {
    if (file_) fclose(file_);
    BoardTest::TearDown();
  }
  void Open(const std::string& text) {
    file_ = tmpfile();
    fwrite(text.data(), 1, text.size(), file_);
    rewind(file_);
    ReadPgnItem(nullptr, 0);
  }
  // Every item up to the end of the file, as "code:text" (tags as "tag").
  std::vector<std::string> Items(const std::string& text, int mode = 0) {
    Open(text);
    std::vector<std::string> items;
    for (int item; (item = ReadPgnItem(file_, mode)) != -1;) {
      if (item == 1)
        items.push_back("tag");
      else
        items.push_back(std::to_string(item) + ":" + command_line);
      // A reader that never gives -1 fails the comparison instead of hanging the test; the longest
      // text here gives 305 items.
      if (items.size() > 1000) break;
    }
    return items;
  }
  FILE* file_ = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(PgnReaderTest, MoveNumbersResultsAndCastlingTokens) {
  // Leading digits go with the move number, so "1-0" comes out as "-0" and "1/2-1/2" as "/2-1/2",
  // while castling with zeros stays whole.
  EXPECT_EQ(Items("1. e4 e5 2.Nf3 Nc6 3... a6 0-0 O-O-O 0-0-0 1-0 1/2-1/2 * 12.\n"),
            (Texts{"0:e4", "0:e5", "0:Nf3", "0:Nc6", "0:a6", "0:0-0", "0:O-O-O", "0:0-0-0", "0:-0", "0:/2-1/2", "0:*"}));
}

TEST_F(PgnReaderTest, CommentsAndVariationsAreSkippedOrGiveTheirFirstWord) {
  std::string text = "1. e4 (1... c5 2. Nf3) e5 {good move} 2. Nf3 [%clk 1:00] Nc6 {a\nlong (one)\n} d4\n";
  EXPECT_EQ(Items(text, 0), (Texts{"0:e4", "0:e5", "0:Nf3", "0:Nc6", "0:d4"}));
  // Mode 1 adds one item of code 2 for each comment or variation: "(1... c5 2. Nf3)" gives only
  // "c5". The bracketed clock gives none in either mode.
  EXPECT_EQ(Items(text, 1), (Texts{"0:e4", "2:c5", "0:e5", "2:good", "0:Nf3", "0:Nc6", "2:a", "0:d4"}));
}

TEST_F(PgnReaderTest, PlayCommentGivesThePlayCount) {
  Open("e4 {play 12} e5 {no count here} d4\n");
  ASSERT_EQ(ReadPgnItem(file_, 0), 0);
  EXPECT_STREQ(command_line, "e4");
  EXPECT_EQ(play_count, 12);
  ASSERT_EQ(ReadPgnItem(file_, 0), 0);
  EXPECT_STREQ(command_line, "e5");
  // The count belongs to the move just returned, so a comment without "play" must bring it back to
  // 0.
  EXPECT_EQ(play_count, 0);
}

TEST_F(PgnReaderTest, TagsAreStoredCutToTheirSizeAndFenSetsThePosition) {
  std::string long_name(300, 'x');
  Open("[Event \"Club\"]\n[White \"" + long_name + "\"]\n[Broken tag]\n[FEN \"8/8/8/8/8/8/4K3/k7 w - - 0 1\"]\nKe3\n");
  EXPECT_EQ(ReadPgnItem(file_, 0), 1);
  EXPECT_STREQ(tag_event, "Club");
  EXPECT_EQ(ReadPgnItem(file_, 0), 1);
  EXPECT_EQ(std::string(tag_white), long_name.substr(0, tag_size - 1));
  EXPECT_EQ(ReadPgnItem(file_, 0), 1);
  // The FEN tag is no item of its own: the caller gets the move after it.
  EXPECT_EQ(ReadPgnItem(file_, 0), 0);
  EXPECT_STREQ(command_line, "Ke3");
  // Squares count from a1 = 0 along the ranks, so e2 is 8 + 4 = 12; black pieces are negative.
  EXPECT_EQ(Root()->position.board[12], king);
  EXPECT_EQ(Root()->position.board[0], -king);
  // Mode -2 gives the number of lines read, here four tag lines and the move line, and takes no
  // item.
  EXPECT_EQ(ReadPgnItem(file_, -2), 5);
  EXPECT_EQ(ReadPgnItem(file_, 0), -1);
}

TEST_F(PgnReaderTest, OverlongLinesLoseNoMovesAndOverlongWordsOverrunNothing) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 150; i++) {
    text += "Nf3 Ng1 ";
    expected.push_back("0:Nf3");
    expected.push_back("0:Ng1");
  }
  text += "\n" + std::string(2000, 'a') + " e4\n";
  Texts items = Items(text);
  // 150 pairs make 300 moves, the 2000 letters make three pieces of 511 and one of 467, and e4 is
  // the last: 300 + 4 + 1.
  ASSERT_EQ(items.size(), 305u);
  EXPECT_EQ(Texts(items.begin(), items.begin() + 300), expected);
  // The overlong word is cut into pieces of what one line holds; the move after it stays.
  EXPECT_EQ(items[300], "0:" + std::string(511, 'a'));
  EXPECT_EQ(items[303], "0:" + std::string(2000 - 3 * 511, 'a'));
  EXPECT_EQ(items[304], "0:e4");
  EXPECT_EQ(ReadPgnItem(file_, -2), 2);
}

TEST_F(PgnReaderTest, UnterminatedCommentEndsAfterAHundredLinesWithAMessage) {
  std::string text = "e4 {never closed\n";
  for (int i = 0; i < 120; i++) text += "words\n";
  text += "d4\n";
  engine_state->display_mask = -1;
  StandardOutputCapture capture;
  Texts items = Items(text);
  std::string output = capture.Finish();
  EXPECT_NE(output.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), "0:e4");
  // Only the first and last items are fixed; what the reader gives between them, after it gives up
  // on the comment, is left open.
  EXPECT_EQ(items.back(), "0:d4");
  // A comment open at the end of the file ends the file.
  EXPECT_EQ(Items("e4 (d4 {x\n"), (Texts{"0:e4"}));
  EXPECT_EQ(Items("e4 ) } ] d4\n"), (Texts{"0:e4", "0:d4"}));
}

TEST_F(PgnReaderTest, MoveTokensBecomeMovesOrNothing) {
  struct Case {
    const char* text;
    bool is_move;
  } cases[] = {{"e4", true},  {"1.e4", true},    {"Nf3", true}, {"-0", false},     {"/2-1/2", false},
               {"e5", false}, {"Qxh7", false},   {"zz", false}, {"e4!?", true},    {"", false}};
  for (const Case& c : cases) {
    // A move is above 0, and "exit" gives -1, so a test for nonzero would not do. White is to
    // move, which is why "e5" is none.
    int move = ReadMoveToken(Root(), c.text, 0, 1);
    EXPECT_EQ(move > 0, c.is_move) << c.text;
  }
  EXPECT_EQ(ReadMoveToken(Root(), "exit", 0, 1), -1);
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(ReadMoveToken(Root(), "0-0", 0, 1), ReadMoveToken(Root(), "O-O", 0, 1));
  EXPECT_GT(ReadMoveToken(Root(), "0-0-0", 0, 1), 0);
}

}  // namespace
