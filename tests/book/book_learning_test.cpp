// Book and result learning on a small book file written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "support/engine_state_fixture.h"

namespace {

// Checks that learning puts the right value into the right record of a book file and otherwise
// leaves the file alone. SetUp builds a temporary book with one cluster of two moves and points
// the global learn records at them. A test then calls LearnBook, directly or through
// RecordSearches, and reads the outcome back from the file. Learning uses up bits of the global
// learning_flags, so a test that wants to learn again must set them anew. The scaling formula is
// tested by itself at the end.
constexpr uint64_t first_key = uint64_t{7} << 49 | 1;
constexpr uint64_t second_key = uint64_t{7} << 49 | 2;

class BookLearningTest : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    book_bin_handle = tmpfile();
    book_bin_writable = 1;
    // Both keys are 7 << 49 plus a small number, so slot 7 alone leads to a cluster; all ones
    // marks a slot without one.
    for (int slot = 0; slot < book_index_slots; slot++)
      fwrite(PackLe32(slot == 7 ? static_cast<uint32_t>(book_first_cluster) : 0xFFFFFFFFu), 1, 4, book_bin_handle);
    // One record starts at 0.8 and the other at 0 to show both rules: an earlier value is averaged
    // with the new one, while 0 is replaced by it.
    BookRecord records[2] = {{first_key, 0x80000003u, 0.8f}, {second_key, 0x80000001u, 0.0f}};
    WriteLe32(book_bin_handle, 2);
    WriteBookRecords(book_bin_handle, 2, records);
    WriteLe32(book_bin_handle, 0x00160000u);
    engine_state->display_mask = 0;
    // Learning from searches uses up bit 1 and leaves 6; learning from a result uses up bit 2 and
    // leaves 5.
    learning_flags = 7;
    // With equal ratings a gain counts 0.025 per ply of depth and a loss 0.1, the factors behind
    // the expected values below.
    engine_elo = opponent_elo = 2500;
    engine_state->engine_side = 1;
    book_learn_records[0] = BookLearnRecord{static_cast<int32_t>(book_first_cluster), first_key, 3};
    book_learn_records[1] = BookLearnRecord{static_cast<int32_t>(book_first_cluster), second_key, 5};
    book_learn_count = 2;
  }
  void TearDown() override {
    fclose(book_bin_handle);
    book_bin_handle = nullptr;
    EngineStateTest::TearDown();
  }
  // Reads the records from the file, so a value that never got there cannot pass.
  std::vector<float> Learned() {
    BookRecord records[2];
    EXPECT_EQ(ReadBookCluster(book_bin_handle, static_cast<int32_t>(book_first_cluster), records, 2), 2);
    return {records[0].learn, records[1].learn};
  }
  // LearnBook goes by moves_since_book, so it is set before each call; it starts from 1 again
  // whenever this is called.
  void RecordSearches(const std::vector<int>& values, const std::vector<int>& depths) {
    for (size_t i = 0; i < values.size(); i++) {
      engine_state->moves_since_book = static_cast<int>(i) + 1;
      LearnBook(engine_state->search_blocks[0], 1, values[i], depths[i], 0, 0);
    }
  }
};

TEST_F(BookLearningTest, ResultIsSharedOutOverTheBookMovesOnce) {
  engine_state->moves_since_book = 2;
  // Later book moves take a larger share of the 1.2 pawns: the first of two gets 1/2, which is
  // 0.6, and the second 2/2, which is 1.2.
  LearnBook(engine_state->search_blocks[0], 1, 120, 0, 1, 2);
  std::vector<float> learned = Learned();
  EXPECT_FLOAT_EQ(learned[0], 0.7f);  // (0.8 + 0.6) / 2
  EXPECT_FLOAT_EQ(learned[1], 1.2f);
  EXPECT_EQ(learning_flags, 5);
  // A second result in the same game learns nothing.
  LearnBook(engine_state->search_blocks[0], 1, -300, 0, 1, 2);
  EXPECT_EQ(Learned(), learned);
}

TEST_F(BookLearningTest, SearchValuesChooseTheLearnedAmount) {
  struct Case {
    std::vector<int> values, depths;
    int engine_side;
    float first, second;
  } cases[] = {
      // Rising after the minimum: 35 at depth 6 gives 6 x 0.025 x 35 = 5 centipawns.
      {{10, -20, 35}, {4, 5, 6}, 1, (0.8f + 0.025f) * 0.5f, 0.05f},
      // Falling: -40 at depth 8 is a loss, 8 x 0.1 x -40 = -32.
      {{50, 20, -40}, {9, 9, 8}, 1, (0.8f - 0.16f) * 0.5f, -0.32f},
      // Playing black turns the sign to white's point of view.
      {{50, 20, -40}, {9, 9, 8}, 0, (0.8f + 0.16f) * 0.5f, 0.32f},
  };
  for (const Case& c : cases) {
    // Each case needs an unused learning flag and a book with the starting values. Closing first
    // keeps SetUp and TearDown paired, as the framework calls TearDown once more after the last
    // case.
    TearDown();
    SetUp();
    // Must follow SetUp, which sets the side to 1.
    engine_state->engine_side = c.engine_side;
    RecordSearches(c.values, c.depths);
    // Value and depth are 0 here because the amount comes from the recorded searches; the final 1
    // asks for learning now instead of at the eleventh search.
    LearnBook(engine_state->search_blocks[0], 1, 0, 0, 0, 1);
    std::vector<float> learned = Learned();
    EXPECT_FLOAT_EQ(learned[0], c.first);
    EXPECT_FLOAT_EQ(learned[1], c.second);
  }
}

TEST_F(BookLearningTest, LearningWaitsForTwoSearchesAndStartsByItselfAtTheEleventh) {
  RecordSearches({30}, {10});
  LearnBook(engine_state->search_blocks[0], 1, 0, 0, 0, 1);
  EXPECT_EQ(Learned(), (std::vector<float>{0.8f, 0.0f}));
  EXPECT_EQ(learning_flags, 6);  // the one chance of the game is used up
  learning_flags = 7;
  // Ten searches are one short of the number that starts learning, so the file must still hold its
  // first values.
  RecordSearches(std::vector<int>(10, 100), std::vector<int>(10, 4));
  EXPECT_EQ(Learned(), (std::vector<float>{0.8f, 0.0f}));
  engine_state->moves_since_book = 11;
  LearnBook(engine_state->search_blocks[0], 1, 100, 4, 0, 0);
  // 4 x 0.025 x 100 = 10 centipawns.
  EXPECT_FLOAT_EQ(Learned()[1], 0.1f);
}

TEST_F(BookLearningTest, NothingIsWrittenWhenLearningCannotWrite) {
  engine_state->moves_since_book = 3;
  // The flags allow learning here but the file is not writable; the second call has it the other
  // way round, with the result bit missing from 5.
  book_bin_writable = 0;
  LearnBook(engine_state->search_blocks[0], 1, 300, 0, 1, 2);
  learning_flags = 5;
  book_bin_writable = 1;
  LearnBook(engine_state->search_blocks[0], 1, 300, 0, 1, 2);
  EXPECT_EQ(Learned(), (std::vector<float>{0.8f, 0.0f}));
  // A key missing from its cluster ends learning there; earlier moves stay learned.
  learning_flags = 7;
  book_learn_records[1].key = second_key + 100;
  // The first move's half of 2.0 pawns is 1.0, and (0.8 + 1.0) / 2 = 0.9.
  LearnBook(engine_state->search_blocks[0], 1, 200, 0, 1, 2);
  EXPECT_FLOAT_EQ(Learned()[0], 0.9f);
  EXPECT_EQ(Learned()[1], 0.0f);
  EXPECT_EQ(ClearLearnedValues(book_bin_handle), 1);
  EXPECT_EQ(Learned(), (std::vector<float>{0.0f, 0.0f}));
}

std::string FileBytes(FILE* file) {
  std::string bytes;
  rewind(file);
  // c is an int so that the byte 0xFF, which fills most of the index, is not mistaken for EOF.
  for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  return bytes;
}

TEST_F(BookLearningTest, LearningNeverWritesOutsideTheClusters) {
  // A damaged index word points into the index, where a "cluster" of one
  // record happens to hold the key learning looks for.
  fseek(book_bin_handle, 4, SEEK_SET);
  WriteLe32(book_bin_handle, 1);
  fflush(book_bin_handle);
  const std::string before = FileBytes(book_bin_handle);
  // Offset 4 is slot 1, now a count of 1. The empty slots after it read as a key of all ones, so
  // the lookup itself would succeed and only the offset gives the damage away.
  book_learn_records[0] = BookLearnRecord{4, ~uint64_t{0}, 3};
  book_learn_count = 1;
  engine_state->moves_since_book = 2;
  LearnBook(engine_state->search_blocks[0], 1, 120, 0, 1, 2);
  EXPECT_TRUE(FileBytes(book_bin_handle) == before);
}

TEST_F(BookLearningTest, LargeClustersAreClearedInParts) {
  // TearDown closes only the current handle, so the book from SetUp is closed before it is
  // replaced.
  fclose(book_bin_handle);
  book_bin_handle = tmpfile();
  for (int slot = 0; slot < book_index_slots; slot++)
    fwrite(PackLe32(slot == 7 ? static_cast<uint32_t>(book_first_cluster) : 0xFFFFFFFFu), 1, 4, book_bin_handle);
  // More records than one buffer holds, so clearing needs a second pass.
  constexpr int count = book_record_capacity + 1000;
  std::vector<BookRecord> records;
  for (int i = 0; i < count; i++)
    records.push_back(BookRecord{first_key + static_cast<uint64_t>(i), 0x80000001u, 0.5f});
  WriteLe32(book_bin_handle, count);
  WriteBookRecords(book_bin_handle, book_record_capacity, records.data());
  WriteBookRecords(book_bin_handle, count - book_record_capacity, records.data() + book_record_capacity);
  WriteLe32(book_bin_handle, 0x00160000u);
  std::string expected = FileBytes(book_bin_handle);
  // A record is 16 bytes with its learned value in the last 4, so the first one lies at cluster +
  // 4 + 12. Every other byte must stay as it was.
  for (int i = 0; i < count; i++) memcpy(&expected[book_first_cluster + 4 + 16 * i + 12], PackLeFloat(0.0f), 4);
  EXPECT_EQ(ClearLearnedValues(book_bin_handle), 1);
  EXPECT_TRUE(FileBytes(book_bin_handle) == expected);
}

TEST(LearnValue, ScaledByDepthAndRatingDifference) {
  struct Case {
    // Depth stops counting at 19: 300 x 0.025 x 19 = 142.5, cut to 142, although the depth is 25.
    // A negative depth counts as 0, and a difference of -150 still gets the factor for equal
    // ratings: 100 x 10 x 0.025 = 25.
    int score, depth, difference, losing, expected;
  } cases[] = {{300, 25, 0, 0, 142}, {-600, 19, 1000, 1, -3989}, {600, 19, -1000, 0, 2850},
               {900, 19, 1000, 0, 0},  {-50, -3, 0, 1, 0},          {100, 10, -150, 0, 25}};
  for (const Case& c : cases)
    EXPECT_EQ(ComputeLearnValue(c.score, c.depth, c.difference, c.losing), c.expected)
        << c.score << " " << c.depth << " " << c.difference;
}

}  // namespace
