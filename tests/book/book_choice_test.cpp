// The book move choice on books written record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "search/search_fixture.h"

namespace {

struct Entry {
  std::vector<std::string> line;  // moves from the initial position; the last one is the book move
  uint32_t status_played;
  float learn = 0.0f;
};

class BookChoiceTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    saved_ = {book_bin_handle, start_book, books_bin_handle};
    book_bin_handle = start_book = books_bin_handle = nullptr;
    engine_state->display_mask = 0;
    book_random_mode = 1;
    book_width = 5;
    tournament_play = 0;
  }
  void TearDown() override {
    for (FILE* file : {book_bin_handle, start_book})
      if (file) fclose(file);
    book_bin_handle = saved_[0];
    start_book = saved_[1];
    books_bin_handle = saved_[2];
    book_random_mode = 1;
    SearchTest::TearDown();
  }
  // Plays the line from the initial position on the root and returns the side to move.
  int PlayLine(const std::vector<std::string>& line, size_t count, uint64_t* key = nullptr) {
    SearchBlock* root = Root();
    start_fen[0] = 0;
    SetInitialPosition(root, &root->ply_status[0]);
    int side = 1;
    for (size_t i = 0; i < count; i++) {
      char text[32];
      CopyBoundedText(text, line[i].c_str(), sizeof text);
      Move move = SanToMove(root, text, 0, side, 1, 0);
      EXPECT_NE(move, 0u) << line[i];
      uint64_t parent = root->position.hash_key;
      PlayGameMove(root, move, side);
      if (key) *key = ComputeBookKey(parent, root->position.hash_key, side);
      side ^= 1;
    }
    return side;
  }
  FILE* WriteBook(const std::vector<Entry>& entries) {
    std::map<int, std::vector<BookRecord>> clusters;
    for (const Entry& entry : entries) {
      uint64_t key = 0;
      PlayLine(entry.line, entry.line.size(), &key);
      clusters[BookSlot(key)].push_back(BookRecord{key, entry.status_played, entry.learn});
    }
    FILE* file = tmpfile();
    std::vector<uint32_t> index(book_index_slots, 0xFFFFFFFFu);
    fseek(file, book_first_cluster, SEEK_SET);
    for (auto& [slot, records] : clusters) {
      std::sort(records.begin(), records.end(),
                [](const BookRecord& a, const BookRecord& b) { return a.position_key < b.position_key; });
      index[slot] = static_cast<uint32_t>(ftell(file));
      WriteLe32(file, static_cast<uint32_t>(records.size()));
      WriteBookRecords(file, static_cast<int>(records.size()), records.data());
    }
    WriteLe32(file, 0x00160000u);
    fseek(file, 0, SEEK_SET);
    for (uint32_t offset : index) WriteLe32(file, offset);
    fflush(file);
    return file;
  }
  // The book's answer at the end of the line: its move in SAN and its reply, or "" for none.
  std::string Choose(const std::vector<std::string>& line, std::string* reply = nullptr) {
    int side = PlayLine(line, line.size());
    wtm = side;
    SearchBlock* root = Root();
    root->ply_status[1] = root->ply_status[0];
    root->pv_lines[1] = PvRecord{};
    search_depth_limit = 2;
    StandardOutputCapture capture;
    int chosen = ChooseBookMove(root, side, 0);
    capture.Finish();
    if (!chosen) return "";
    const PvRecord& pv = root->pv_lines[1];
    std::string move = MoveToSan(root, pv.path_moves[1], 1, side);
    if (reply && pv.pathl >= 2) {
      PlayMove(root, 1, pv.path_moves[1], side);
      *reply = MoveToSan(root, pv.path_moves[2], 2, side ^ 1);
      TakeBackMove(root, 1, pv.path_moves[1], side);
    }
    return move;
  }
  std::vector<FILE*> saved_;
};

TEST_F(BookChoiceTest, PlaysWinningMovesWithTheMostPopularReply) {
  book_bin_handle = WriteBook({{{"e4"}, 0x80000010u},
                               {{"e4", "c5"}, 0x20000003u},
                               {{"e4", "e5"}, 0xA0000009u},
                               {{"d4"}, 0x40000004u}});
  std::string reply;
  EXPECT_EQ(Choose({}, &reply), "e4");
  EXPECT_EQ(reply, "e5");
  EXPECT_EQ(learn_choice_count, 2);
  uint64_t e4;
  PlayLine({}, 0);
  EXPECT_EQ(learn_cluster_offset, ReadClusterOffset(book_bin_handle, Root()->position.hash_key));
  PlayLine({"e4"}, 1, &e4);
  EXPECT_EQ(learn_book_key, e4);
  // Out of book for seven moves: the book is not asked any more.
  engine_state->moves_since_book = 7;
  EXPECT_EQ(Choose({}), "");
  engine_state->moves_since_book = 6;
  EXPECT_EQ(Choose({}), "e4");
  // Only drawn with: black's d4 answer never won, so there is no book move.
  EXPECT_EQ(Choose({"d4"}), "");
}

TEST_F(BookChoiceTest, LearnedValuesScreenMovesForTheSideToMove) {
  // e4 learned bad for white, d4 good: only d4 survives the screen.
  book_bin_handle = WriteBook({{{"e4"}, 0x80000009u, -0.9f}, {{"d4"}, 0x80000001u, 1.5f},
                               {{"e4", "e5"}, 0x20000005u, 0.9f}, {{"e4", "c5"}, 0x20000005u, -1.5f}});
  EXPECT_EQ(Choose({}), "d4");
  // For black the same signs mean the opposite.
  EXPECT_EQ(Choose({"e4"}), "c5");
}

TEST_F(BookChoiceTest, StartBookMovesArePreferredAndNeedTheMainBook) {
  start_book = WriteBook({{{"c4"}, 0x80000064u}});
  EXPECT_EQ(Choose({}), "");  // no book.bin: no book move at all
  book_bin_handle = WriteBook({{{"e4", "e5"}, 0xA0000001u}});
  // The position is only in the start book: its move is played.
  EXPECT_EQ(Choose({}), "c4");
  fclose(book_bin_handle);
  book_bin_handle = WriteBook({{{"e4"}, 0xA0000050u}, {{"d4"}, 0xA0000050u}});
  EXPECT_EQ(Choose({}), "c4");
}

TEST_F(BookChoiceTest, MarkedMoveIsTakenWithoutSearchWhenNotDrawingAtRandom) {
  book_random_mode = 0;
  book_bin_handle = WriteBook({{{"e4"}, 0x80000050u}, {{"Nf3"}, 0x80000001u}, {{"d4"}, 0x88000002u}});
  EXPECT_EQ(Choose({}), "d4");
  EXPECT_EQ(Root()->pv_lines[1].pathl, 1);
}

TEST_F(BookChoiceTest, RepeatedPositionAbandonsTheProbe) {
  book_bin_handle = WriteBook({{{"Nf3", "Nf6", "Ng1", "Ng8", "Nf3"}, 0x80000005u}, {{"Nf3"}, 0x80000005u},
                               {{"Nf3", "Nf6", "Ng1", "Ng8", "e4"}, 0x80000005u}});
  // The same placement at the start has no history: a book move is played.
  EXPECT_NE(Choose({}), "");
  // Nf3 would repeat the position after the first move: the whole probe gives up, e4 too.
  EXPECT_EQ(Choose({"Nf3", "Nf6", "Ng1", "Ng8"}), "");
}

}  // namespace
