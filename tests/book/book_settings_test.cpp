// The book settings that the commands change.
#include <gtest/gtest.h>

#include "book/book.h"
#include "driver/driver_fixture.h"

namespace {

class BookSettingsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine_state->display_mask = 0;
    // -4 is every bit except the lowest two and 3 is exactly those two, so each test starts with
    // complementary masks.
    book_mask_accept = -4;
    book_mask_reject = 3;
  }
};

TEST_F(BookSettingsTest, MasksMoveBitsBetweenAcceptAndReject) {
  EXPECT_EQ(Run("book mask accept !!"), 1);
  EXPECT_EQ(book_mask_accept, 0x10);
  EXPECT_EQ(book_mask_reject, 3);
  EXPECT_EQ(Run("book mask reject ?!"), 1);
  // The named mask is replaced by the typed symbols' bits, and the same bits leave the other mask:
  // "?!" stores 0x0A, and the later "!" (0x08) turns that reject mask into 0x02.
  EXPECT_EQ(book_mask_reject, 0x0A);
  EXPECT_EQ(book_mask_accept, 0x10);
  Run("book mask accept !");
  EXPECT_EQ(book_mask_accept, 0x08);
  EXPECT_EQ(book_mask_reject, 0x02);
  // Any other third word changes nothing.
  Run("book mask both ??");
  EXPECT_EQ(book_mask_accept, 0x08);
  EXPECT_EQ(book_mask_reject, 0x02);
}

TEST_F(BookSettingsTest, NumbersAreStoredAsGiven) {
  Run("book random 2");
  EXPECT_EQ(book_random_mode, 2);
  Run("book width 3");
  EXPECT_EQ(book_width, 3);
  Run("book trigger 99999999999");
  // A number beyond the int range is held at the largest int instead of wrapping.
  EXPECT_EQ(book_trigger, 2147483647);
  Run("bookw eval 0.25");
  EXPECT_FLOAT_EQ(book_weight_static, 0.25f);
  Run("bookw learn");
  EXPECT_EQ(book_weight_learned, 0.0f);
  Run("learn 2");
  EXPECT_EQ(learning_flags, 2);
  Run("learn 1 2");
  // With a second number on the line the flags stay at 2.
  EXPECT_EQ(learning_flags, 2);
  int shown = show_book_stats;
  Run("show b");
  EXPECT_NE(show_book_stats, shown);
  Run("show x");
  EXPECT_NE(show_book_stats, shown);
  book_width = 5;
  book_random_mode = 1;
  book_trigger = 20;
  book_weight_static = 0.1f;
  book_weight_learned = 1.0f;
  learning_flags = 7;
  show_book_stats = 0;
}

}  // namespace
