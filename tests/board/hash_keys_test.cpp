/*
 * Pins the hash keys to fixed values and checks that position keys change by the expected XOR
 * terms when moves are played and taken back. A change in the order or number of random draws
 * shows up here.
 */
#include "board/board.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

using HashKeysTest = BoardTest;

// Book files of every build are keyed by these values.
TEST_F(HashKeysTest, DrawnKeysEqualTheCheckValues) {
  EXPECT_EQ(piece_keys[1][pawn][0], 0x4890d6a4039b11bfull);
  EXPECT_EQ(piece_keys[0][pawn][0], 0xa7e3a10437539b8aull);
  EXPECT_EQ(piece_keys[0][king][63], 0x9475361b15b45cd5ull);
  EXPECT_EQ(castle_keys[1][0], 0x557723689550b69bull);
  EXPECT_EQ(castle_keys[0][1], 0x3bb70e80435e60b7ull);
  // Square 0 stands for no en passant square, so its key is zero and changes nothing when XORed
  // in.
  EXPECT_EQ(ep_keys[0], 0u);
  EXPECT_EQ(ep_keys[1], 0xf2c1412f44c13c98ull);
  EXPECT_EQ(book_side_keys[0], 0xf09e5efd02768135ull);
  EXPECT_EQ(book_side_keys[1], 0x8fdc91ee2d536ce9ull);
  for (int side = 0; side < 2; side++)
    for (int square = 0; square < 64; square++) EXPECT_EQ(piece_keys[side][0][square], 0u);
}

TEST_F(HashKeysTest, GeneratorContinuesAfterTheKeys) {
  // Reseeding and drawing again gives the same tables and leaves the generator just after them.
  random_unseeded = 1;
  DrawHashKeys();
  EXPECT_EQ(piece_keys[1][pawn][0], 0x4890d6a4039b11bfull);
  // The indices are compared before NextRandom, since that draw moves the generator on.
  EXPECT_EQ(random_index_i, 28);
  EXPECT_EQ(random_index_j, 52);
  EXPECT_EQ(NextRandom(), 376100880u);
}

TEST_F(HashKeysTest, PositionKeysAndCastlingTerms) {
  SearchBlock* root = Root();
  EXPECT_EQ(root->position.hash_key, 0xa2d19e4cee45ca9eull);
  EXPECT_EQ(root->position.pawn_hash_key, 0x4c554e226a2efc24ull);
  PlayMove(root, 0, BuildMove(12, 28, pawn), 1);  // e2-e4
  EXPECT_EQ(root->ply_status[1].enpassant_square, 0);
  EXPECT_EQ(root->position.hash_key, 0x256678b0cd4c98e4ull);
  TakeBackMove(root, 0, BuildMove(12, 28, pawn), 1);
  EXPECT_EQ(root->position.hash_key, 0xa2d19e4cee45ca9eull);

  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  uint64_t before = root->position.hash_key;
  root->ply_status[1] = root->ply_status[0];
  PlayMove(root, 1, BuildMove(4, 12, king), 1);  // Ke1-e2
  // The king leaves e1 for e2 and both castling rights go; the expected key has no term for the
  // side to move.
  uint64_t king_moved = before ^ piece_keys[1][king][4] ^ piece_keys[1][king][12];
  EXPECT_EQ(root->position.hash_key, king_moved ^ castle_keys[1][0] ^ castle_keys[1][1]);
  EXPECT_EQ(root->ply_status[2].castle_status[1], 0);
}

}  // namespace
