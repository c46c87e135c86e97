#pragma once
#include <cstdint>

// One cell of the 20 x 15 ice grid, anchored at the bottom-left corner.
struct IceCell {
    int32_t x;  // centre of the block; 0 in an empty cell
    int32_t y;
    uint32_t placed_at;  // tick stamp when placed; 0 in an empty cell
};

constexpr int ice_columns = 20;
constexpr int ice_rows = 15;
constexpr int ice_cell_count = ice_columns * ice_rows;
extern IceCell ice_cells[ice_cell_count];  // row r, column c at r * 20 + c; row 0 at the bottom

// One level's ice: bit c of word r set means column c of row r holds ice.
struct LevelLayout {
    uint32_t rows[ice_rows];
};
extern const LevelLayout level_layouts[10];

// Lays out the ice of the level with N fish (layout N/2 - 1).
void build_ice_grid(int N);
// 1 when a present block's centre lies strictly within radius of (x, y).
int circle_hits_ice(int x, int y, float radius);
