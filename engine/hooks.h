// The calls the engine makes up into the program around it: leaving the
// program, looking at input during a search, the log stream and the book's
// choice before a search. The front end fills the record when the program
// starts. Until then every hook does the least it can (leave with the
// status, no input pending, no log, no book move), which is what code that
// runs the engine without the front end gets.
#pragma once

#include <cstdio>

struct SearchBlock;

struct EngineHooks {
  // Stops the program with `status`; never returns.
  void (*exit_program)(int status);
  // 1 when a line of input can be taken now (the main thread asks from the
  // node countdown).
  int (*input_pending)();
  // Deals with the pending input; `ply` is the polling node's.
  void (*handle_input_while_searching)(int ply);
  // The main thread waits for helpers at a split of `ply`: answers only the
  // pending lines that end the search and leaves the others pending.
  void (*handle_ending_input_while_waiting)(int ply);
  // The open log, or null.
  FILE* (*log_stream)();
  // 1 with the move in the block's pv[1] when the book chose one, else 0.
  int (*book_choose_move)(SearchBlock* block, int wtm, int keep_root_list);
};

extern EngineHooks engine_hooks;
