// Fixed data of the catalog: the row names in row order, the storage flags,
// and the entry counts of the sides whose count is below their index range
// (their highest indices hold no legal position). Every other side's count
// is the size of its range.
#pragma once

#include <cstdint>

// Holds constant tables joined by row number: a name's position is its row, while the flag and
// count entries spell their row out. Inserting or moving a name therefore shifts rows, and the
// other two tables must be renumbered with it. InitTablebaseCatalog copies the names and lays the
// stored counts over the computed ranges, and FindCatalogRow searches the names directly. This
// constant sizes the name array and is checked against kCatalogRows at compile time. A surplus
// name fails to compile, but a missing one leaves a null pointer at the end, which strcmp and
// strncpy cannot take.
constexpr int kCatalogRowCount = 441;

// Pairs a row with its TableRowFlags bits added into one number. The list is sparse, so an entry's
// position says nothing about its row: the second entry belongs to row 8, not row 1. A row has at
// most one entry, with its bits already combined; {203, 5} marks "knpknp" as both symmetric (1)
// and split (4). To give a listed row another property, change its number instead of adding a
// second entry, which keeps the list at one entry a row and in ascending order.
struct RowFlagEntry {
  // Row number as in kRowNames, from 0 to 440, which is too large for eight bits. The last entry,
  // {440, 4}, belongs to the last name, "kqqpkq".
  int16_t row;
  // Sum of the bits 1 (symmetric_material), 2 (two_byte_entries) and 4 (split_parts), so it runs
  // up to 7. Row 245, "kqpkqp", has 7 = 1 + 2 + 4 and carries all three properties; row 186,
  // "krbkbn", has 6 = 2 + 4, so its entries are 16-bit and its files split, but its two sides
  // differ. Bit 1 belongs only on a name whose halves are equal, because EnterTableMaterial then
  // skips the colour-reversed vector, and lookups of that vector would find nothing from this row.
  // A flag above 128 would not fit this field.
  uint8_t flags;
};
// Replaces the computed entry count of one side of one row. The sides are separate records: row 4,
// "krk", has one for side 0 only, so its side 1 keeps the value of IndexRangeSize. A symmetric row
// is no exception, as InitTablebaseCatalog does not copy one side's count to the other; row 180,
// "kbnkbn", therefore lists 5489194800 twice, and dropping either record would put that side back
// to its full range. Records are applied in list order, so if a row and side were repeated, the
// later count would win.
struct StoredCount {
  // Used without a check as an index into TablebaseCatalog, so it has to lie between 0 and 440; a
  // larger number would write past the table. The records are sorted by row and then side, which
  // helps a reader but is not needed by the loop that applies them.
  int16_t row;
  // Has to be 0 or 1, since it indexes the two-element entry_count without a check. The record
  // {39, 1, 119209296} changes side 1 of "kppkr" and leaves side 0 at its computed range.
  int8_t side;
  // Number of entries, not bytes, and an exclusive bound: 27030 for "krk" allows indices 0 to
  // 27029. It needs 64 bits, as 17168385456 for row 211, "kbnknp", is beyond the 4294967295 that
  // 32 bits can hold. That row has two-byte entries, so its side 0 takes 34336770912 bytes
  // uncompressed, or 16 parts of 2147483648 bytes, which stays within kMaxTableParts (18). A
  // larger count has to be weighed against that limit, with the entry width included.
  uint64_t count;
};

// Row names, by row number (row 0, "kk", bare kings, holds no table).
// clang-format off
constexpr const char* kRowNames[kCatalogRowCount] = {
    "kk",
    "kpk", "knk", "kbk", "krk", "kqk", "kpkp", "knkp", "knkn", "kbkp", "kbkn",
    "kbkb", "krkp", "krkn", "krkb", "krkr", "kqkp", "kqkn", "kqkb", "kqkr", "kqkq",
    "kppk", "knpk", "knnk", "kbpk", "kbnk", "kbbk", "krpk", "krnk", "krbk", "krrk",
    "kqpk", "kqnk", "kqbk", "kqrk", "kqqk", "kppkp", "kppkn", "kppkb", "kppkr", "kppkq",
    "knpkp", "knpkn", "knpkb", "knpkr", "knpkq", "knnkp", "knnkn", "knnkb", "knnkr", "knnkq",
    "kbpkp", "kbpkn", "kbpkb", "kbpkr", "kbpkq", "kbnkp", "kbnkn", "kbnkb", "kbnkr", "kbnkq",
    "kbbkp", "kbbkn", "kbbkb", "kbbkr", "kbbkq", "krpkp", "krpkn", "krpkb", "krpkr", "krpkq",
    "krnkp", "krnkn", "krnkb", "krnkr", "krnkq", "krbkp", "krbkn", "krbkb", "krbkr", "krbkq",
    "krrkp", "krrkn", "krrkb", "krrkr", "krrkq", "kqpkp", "kqpkn", "kqpkb", "kqpkr", "kqpkq",
    "kqnkp", "kqnkn", "kqnkb", "kqnkr", "kqnkq", "kqbkp", "kqbkn", "kqbkb", "kqbkr", "kqbkq",
    "kqrkp", "kqrkn", "kqrkb", "kqrkr", "kqrkq", "kqqkp", "kqqkn", "kqqkb", "kqqkr", "kqqkq",
    "kpppk", "knppk", "knnpk", "knnnk", "kbppk", "kbnpk", "kbnnk", "kbbpk", "kbbnk", "kbbbk",
    "krppk", "krnpk", "krnnk", "krbpk", "krbnk", "krbbk", "krrpk", "krrnk", "krrbk", "krrrk",
    "kqppk", "kqnpk", "kqnnk", "kqbpk", "kqbnk", "kqbbk", "kqrpk", "kqrnk", "kqrbk", "kqrrk",
    "kqqpk", "kqqnk", "kqqbk", "kqqrk", "kqqqk", "knnknn", "kbnknn", "kbbknn", "kbbkbn", "kbbkbb",
    "krnknn", "krnkbb", "krbknn", "krbkbb", "krrknn", "krrkbn", "krrkbb", "krrkrn", "krrkrb", "krrkrr",
    "kqnknn", "kqnkbb", "kqnkrr", "kqbknn", "kqbkbb", "kqbkrr", "kqrknn", "kqrkbb", "kqrkrr", "kqqknn",
    "kqqkbn", "kqqkbb", "kqqkrn", "kqqkrb", "kqqkrr", "kqqkqn", "kqqkqb", "kqqkqr", "kqqkqq", "kbnkbn",
    "krnkrn", "krbkrb", "kqnkqn", "kqbkqb", "kqrkqr", "krnkbn", "krbkbn", "krbkrn", "kqnkbn", "kqnkrn",
    "kqnkrb", "kqbkbn", "kqbkrn", "kqbkrb", "kqbkqn", "kqrkbn", "kqrkrn", "kqrkrb", "kqrkqn", "kqrkqb",
    "kppkpp", "knpkpp", "knpknp", "knnkpp", "knnknp", "kbpkpp", "kbpknp", "kbpknn", "kbpkbp", "kbnkpp",
    "kbnknp", "kbnkbp", "kbbkpp", "kbbknp", "kbbkbp", "krpkpp", "krpknp", "krpknn", "krpkbp", "krpkbn",
    "krpkbb", "krpkrp", "krnkpp", "krnknp", "krnkbp", "krnkrp", "krbkpp", "krbknp", "krbkbp", "krbkrp",
    "krrkpp", "krrknp", "krrkbp", "krrkrp", "kqpkpp", "kqpknp", "kqpknn", "kqpkbp", "kqpkbn", "kqpkbb",
    "kqpkrp", "kqpkrn", "kqpkrb", "kqpkrr", "kqpkqp", "kqnkpp", "kqnknp", "kqnkbp", "kqnkrp", "kqnkqp",
    "kqbkpp", "kqbknp", "kqbkbp", "kqbkrp", "kqbkqp", "kqrkpp", "kqrknp", "kqrkbp", "kqrkrp", "kqrkqp",
    "kqqkpp", "kqqknp", "kqqkbp", "kqqkrp", "kqqkqp", "knnnkn", "kbnnkn", "kbbnkn", "kbbbkn", "krnnkn",
    "krbbkn", "krrnkn", "krrbkn", "krrrkn", "kqnnkn", "kqbbkn", "kqrrkn", "kqqnkn", "kqqbkn", "kqqrkn",
    "kqqqkn", "knnnkb", "kbnnkb", "kbbnkb", "kbbbkb", "krnnkb", "krbbkb", "krrnkb", "krrbkb", "krrrkb",
    "kqnnkb", "kqbbkb", "kqrrkb", "kqqnkb", "kqqbkb", "kqqrkb", "kqqqkb", "knnnkr", "kbnnkr", "kbbnkr",
    "kbbbkr", "krnnkr", "krbbkr", "krrnkr", "krrbkr", "krrrkr", "kqnnkr", "kqbbkr", "kqrrkr", "kqqnkr",
    "kqqbkr", "kqqrkr", "kqqqkr", "knnnkq", "kbnnkq", "kbbnkq", "kbbbkq", "krnnkq", "krbbkq", "krrnkq",
    "krrbkq", "krrrkq", "kqnnkq", "kqbbkq", "kqrrkq", "kqqnkq", "kqqbkq", "kqqrkq", "kqqqkq", "krbnkn",
    "kqbnkn", "kqrnkn", "kqrbkn", "krbnkb", "kqbnkb", "kqrnkb", "kqrbkb", "krbnkr", "kqbnkr", "kqrnkr",
    "kqrbkr", "krbnkq", "kqbnkq", "kqrnkq", "kqrbkq", "kpppkp", "knppkp", "knnpkp", "knnnkp", "kbppkp",
    "kbnpkp", "kbnnkp", "kbbpkp", "kbbnkp", "kbbbkp", "krppkp", "krnpkp", "krnnkp", "krbpkp", "krbnkp",
    "krbbkp", "krrpkp", "krrnkp", "krrbkp", "krrrkp", "kqppkp", "kqnpkp", "kqnnkp", "kqbpkp", "kqbnkp",
    "kqbbkp", "kqrpkp", "kqrnkp", "kqrbkp", "kqrrkp", "kqqpkp", "kqqnkp", "kqqbkp", "kqqrkp", "kqqqkp",
    "kpppkn", "knppkn", "knnpkn", "kbppkn", "kbnpkn", "kbbpkn", "krppkn", "krnpkn", "krbpkn", "krrpkn",
    "kqppkn", "kqnpkn", "kqbpkn", "kqrpkn", "kqqpkn", "kpppkb", "knppkb", "knnpkb", "kbppkb", "kbnpkb",
    "kbbpkb", "krppkb", "krnpkb", "krbpkb", "krrpkb", "kqppkb", "kqnpkb", "kqbpkb", "kqrpkb", "kqqpkb",
    "kpppkr", "knppkr", "knnpkr", "kbppkr", "kbnpkr", "kbbpkr", "krppkr", "krnpkr", "krbpkr", "krrpkr",
    "kqppkr", "kqnpkr", "kqbpkr", "kqrpkr", "kqqpkr", "kpppkq", "knppkq", "knnpkq", "kbppkq", "kbnpkq",
    "kbbpkq", "krppkq", "krnpkq", "krbpkq", "krrpkq", "kqppkq", "kqnpkq", "kqbpkq", "kqrpkq", "kqqpkq",
};
// clang-format on

// Storage flags of the rows that have any (every other row has none).
// clang-format off
constexpr RowFlagEntry kRowFlags[] = {
    {0, 1},
    {8, 1}, {11, 1}, {15, 1}, {20, 1}, {146, 1}, {150, 1}, {151, 2}, {152, 2},
    {153, 2}, {160, 1}, {163, 2}, {179, 1}, {180, 1}, {181, 1}, {182, 1}, {183, 1},
    {184, 1}, {185, 1}, {186, 6}, {187, 4}, {190, 4}, {191, 4}, {193, 4}, {194, 4},
    {201, 3}, {202, 6}, {203, 5}, {204, 2}, {205, 6}, {206, 6}, {207, 6}, {208, 6},
    {209, 5}, {210, 6}, {211, 6}, {212, 4}, {214, 6}, {215, 4}, {216, 6}, {217, 6},
    {218, 6}, {219, 6}, {220, 6}, {221, 6}, {222, 5}, {223, 6}, {224, 6}, {225, 6},
    {226, 4}, {227, 6}, {228, 6}, {229, 4}, {230, 4}, {231, 2}, {232, 6}, {233, 4},
    {234, 4}, {235, 6}, {236, 4}, {237, 4}, {238, 4}, {239, 4}, {240, 4}, {241, 4},
    {242, 4}, {243, 6}, {244, 6}, {245, 7}, {246, 6}, {247, 4}, {248, 4}, {249, 4},
    {250, 6}, {251, 4}, {252, 4}, {253, 4}, {254, 4}, {255, 6}, {256, 4}, {257, 4},
    {258, 4}, {259, 4}, {260, 6}, {262, 4}, {263, 4}, {264, 4}, {265, 4}, {343, 4},
    {346, 2}, {347, 6}, {348, 4}, {350, 6}, {351, 6}, {352, 4}, {353, 6}, {354, 4},
    {356, 6}, {357, 6}, {358, 4}, {359, 6}, {360, 4}, {361, 4}, {362, 6}, {363, 4},
    {364, 4}, {366, 6}, {367, 6}, {368, 4}, {369, 6}, {370, 4}, {371, 4}, {372, 4},
    {373, 4}, {374, 4}, {375, 4}, {376, 4}, {377, 4}, {378, 4}, {379, 4}, {382, 4},
    {383, 4}, {384, 4}, {385, 4}, {386, 4}, {387, 4}, {388, 4}, {389, 4}, {390, 4},
    {391, 4}, {392, 4}, {393, 4}, {394, 4}, {395, 4}, {397, 4}, {398, 4}, {399, 4},
    {400, 4}, {401, 4}, {402, 4}, {403, 4}, {404, 4}, {405, 4}, {406, 4}, {407, 4},
    {408, 4}, {409, 4}, {410, 4}, {412, 4}, {413, 4}, {414, 6}, {415, 6}, {416, 6},
    {417, 4}, {418, 4}, {419, 4}, {420, 4}, {421, 4}, {422, 4}, {423, 4}, {424, 4},
    {425, 4}, {426, 2}, {427, 6}, {428, 4}, {429, 6}, {430, 6}, {431, 6}, {432, 6},
    {433, 6}, {434, 6}, {435, 6}, {436, 6}, {437, 6}, {438, 6}, {439, 6}, {440, 4},
};
// clang-format on

// Entry counts below the size of the index range: {row, side, count}.
constexpr StoredCount kStoredCounts[] = {
    {4, 0, 27030},         {5, 0, 25629},         {12, 0, 5072736},      {16, 0, 4810080},
    {25, 0, 1550620},      {27, 0, 4779530},      {30, 0, 777300},       {31, 0, 4533490},
    {34, 0, 1500276},      {35, 0, 698739},       {36, 0, 84219361},     {39, 1, 119209296},
    {40, 1, 113036880},    {56, 0, 290989584},    {57, 0, 93037200},     {58, 0, 93037200},
    {59, 0, 93037200},     {60, 0, 93037200},     {66, 0, 226121876},    {81, 0, 145901232},
    {86, 0, 214481388},    {101, 0, 281568240},   {102, 0, 90038460},    {103, 0, 90038460},
    {104, 0, 90038460},    {105, 0, 90038460},    {106, 0, 131170128},   {116, 0, 274352939},
    {117, 0, 43406294},    {119, 0, 44983618},    {121, 0, 105758666},   {123, 0, 43056198},
    {125, 0, 90787358},    {126, 0, 46242089},    {127, 0, 137491197},   {130, 0, 14644690},
    {131, 0, 100347220},   {133, 0, 40873646},    {135, 0, 86166717},    {136, 0, 43879679},
    {137, 0, 265421907},   {138, 0, 85470603},    {139, 0, 88557959},    {140, 0, 43157690},
    {141, 0, 123688859},   {144, 0, 40916820},    {145, 0, 12479974},    {147, 0, 2744597400},
    {149, 1, 2744597400},  {156, 1, 2744597400},  {167, 0, 2656134570},  {168, 0, 2656134570},
    {169, 0, 2656134570},  {171, 1, 2744597400},  {178, 1, 2656134570},  {180, 0, 5489194800},
    {180, 1, 5489194800},  {185, 0, 5312269140},  {185, 1, 5312269140},  {186, 1, 5489194800},
    {187, 1, 5489194800},  {189, 1, 5489194800},  {192, 1, 5489194800},  {196, 0, 5312269140},
    {196, 1, 5489194800},  {197, 0, 5312269140},  {198, 0, 5312269140},  {199, 0, 5312269140},
    {200, 0, 5312269140},  {201, 0, 1917741812},  {201, 1, 1917741812},  {210, 0, 6838255224},
    {211, 0, 17168385456}, {212, 0, 17168385456}, {216, 0, 5231873656},  {220, 1, 17168385456},
    {226, 1, 16919868906}, {230, 1, 16919868906}, {231, 0, 3428678952},  {234, 1, 8459934426},
    {235, 0, 4962533664},  {239, 1, 17168385456}, {249, 1, 16919868906}, {250, 1, 16048887306},
    {254, 1, 16919868906}, {255, 1, 16048887306}, {256, 0, 6616853640},  {257, 0, 16612871664},
    {258, 0, 16612871664}, {259, 0, 16612871664}, {259, 1, 16919868906}, {260, 0, 16612871664},
    {260, 1, 16048887306}, {261, 0, 3082498008},  {264, 1, 8459934426},  {265, 1, 8024443626},
    {267, 0, 2560971346},  {268, 0, 2654033462},  {270, 0, 2540315682},  {271, 0, 2728283251},
    {275, 0, 2411545114},  {276, 0, 2588901061},  {277, 0, 2547484064},  {280, 0, 2415271436},
    {283, 0, 2560971346},  {284, 0, 2654033462},  {286, 0, 2540315682},  {287, 0, 2728283251},
    {291, 0, 2411545114},  {292, 0, 2588901061},  {293, 0, 2547484064},  {296, 0, 2415271436},
    {299, 0, 2560971346},  {300, 0, 2654033462},  {302, 0, 2540315682},  {303, 0, 2728283251},
    {307, 0, 2411545114},  {308, 0, 2588901061},  {309, 0, 2547484064},  {312, 0, 2415271436},
    {315, 0, 2560971346},  {316, 0, 2654033462},  {318, 0, 2540315682},  {319, 0, 2728283251},
    {323, 0, 2411545114},  {324, 0, 2588901061},  {325, 0, 2547484064},  {328, 0, 2415271436},
    {330, 0, 5356454122},  {331, 0, 5083836303},  {332, 0, 5042765577},  {333, 0, 5224919581},
    {334, 0, 5356454122},  {335, 0, 5083836303},  {336, 0, 5042765577},  {337, 0, 5224919581},
    {338, 0, 5356454122},  {339, 0, 5083836303},  {340, 0, 5042765577},  {341, 0, 5224919581},
    {342, 0, 5356454122},  {343, 0, 5083836303},  {344, 0, 5042765577},  {345, 0, 5224919581},
    {346, 0, 1196695343},  {347, 0, 4796630713},  {350, 0, 4969303175},  {351, 0, 12979462304},
    {352, 0, 8146120416},  {354, 0, 8441899104},  {356, 0, 4929998839},  {358, 0, 8079921360},
    {360, 0, 17036639904}, {361, 0, 8677177872},  {362, 0, 6504899238},  {365, 0, 2749283520},
    {366, 0, 4677701571},  {368, 0, 7670559696},  {370, 0, 16170070752}, {371, 0, 8234170512},
    {372, 0, 12557225406}, {373, 0, 16038464256}, {374, 0, 16617170832}, {375, 0, 8101097520},
    {376, 0, 5851888362},  {379, 0, 7680886080},  {380, 0, 2343300048},  {385, 0, 16186823401},
    {394, 0, 15660230819}, {400, 0, 16186823401}, {409, 0, 15660230819}, {411, 1, 1827875872},
    {415, 0, 16186823401}, {424, 0, 15660230819}, {426, 1, 1733232160},  {430, 0, 16186823401},
    {439, 0, 15660230819},
};
