// Replies that tell an xboard interface what became of a line it sent.
#pragma once

// Whether a token has the shape of a move (SAN, coordinates or castling),
// legal or not.
bool LooksLikeMoveText(const char* token);
// A line that is neither a command nor a move: under xboard it is answered
// "Error (unknown command): <token>", which an interface reads as such;
// an illegal-move answer would tell it that its last move was refused.
// Returns true when it answered; at the console it answers nothing and the
// caller prints its own text.
bool AnswerUnknownCommand(const char* token);
