// The bridge between the engine and the EPD Kit: code conversions, the
// position copied either way, the engine's game file replayed as PGN, and
// an engine search of the kit's position.
#pragma once

#include <string>

#include "engine/search_block.h"
#include "epd/kit_position.h"

int GlueColourToKit(int wtm);
int GlueColourToEngine(int colour);
int GluePieceToKit(int piece);
int GluePieceToEngine(int code);
// The "ce" value of an engine score (mate distances in whole moves).
int GlueScoreToKit(int score);
// The kit move of an engine move, read against the kit's current board.
kit::Move GlueMoveToKit(PackedMove move);

void GlueSyncKitFromBlock(const SearchBlock* block, int wtm);
void GlueSyncKitFromEngine();
// 1 when the kit position passes the kit's checks and the engine's set-up
// checks (each fault reported), else 0; the engine is not changed.
int GlueKitPositionAcceptable();
void GlueSyncEngineFromKit();
// Sets the kit position up as the engine's game, exactly as "setboard"
// does (start position, record, move number, repetition list); 0 when the
// engine refuses it, with the game left as it was.
int GlueSetUpEngineFromKit();

// PGN text of the current game's records into `text`; 0 when there is
// none (no game file, or a record that is no legal move).
int GlueGamePGN(std::string* text);

// Searches the kit's position with the engine for `side`; returns the value.
int GlueSearch(int side);

// 1 when `move` is a legal move of the kit's current position.
int KitMoveIsLegal(const kit::Move& move);
