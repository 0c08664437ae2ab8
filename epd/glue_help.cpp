// Detailed help of the EPD commands, in table order.
#include "epd/glue_help.h"

namespace {

// The position in this array is the command's table index, so entries can't be moved or inserted
// without changing the command table in the same way: epdapgn is 0, epdcics is 3, epdtest is 25.
// Adjacent literals join into one string, and only the comma after the last line of a text ends
// the entry. A lost comma would glue two texts together, shift every later command by one and
// leave a null pointer in the last element, still without a compile error. One entry too many, by
// contrast, doesn't compile.
constexpr const char* kHelp[26] = {
    // epdapgn
    "epdapgn: Append the game to a PGN file\n\n"
    "This command appends the current game to the named file in PGN form.\n"
    "It takes one parameter, the name of the file.\n",
    // epdbfix
    "epdbfix: Fix an EPD file for import into Bookup\n\n"
    "This command takes two EPD file names. The second file is written from\n"
    "the first, each record keeping only its ce and pv operations, so that\n"
    "the Bookup program can import it.\n",
    // epdcert
    "epdcert: Try to display a certain evaluation\n\n"
    "This command takes no parameters. It is meant to check the current\n"
    "position and try to give a certain evaluation: checkmate, stalemate,\n"
    "insufficient material, mate in one, or a tablebase look-up in the TB\n"
    "subdirectory of the working directory. This version does not do that\n"
    "yet: the command prints nothing and succeeds.\n",
    // epdcics
    "epdcics: Slave to an Internet Chess Server\n\n"
    "With this command the host program Zabrel follows the directions of an\n"
    "Internet Chess Server. It takes two parameters, the host name and the\n"
    "port number. This version does not implement it yet.\n",
    // epdcomm
    "epdcomm: Slave to the Duplex referee program\n\n"
    "The Duplex referee, started first, controls automatic play between two\n"
    "host programs on one Unix system through a pair of named pipes. This\n"
    "command takes one parameter, the pipe base name: the output pipe adds\n"
    "\".pc0\" to it and the input pipe \".pc1\". Duplex itself takes the two\n"
    "base names and a game count.\n",
    // epddpgn
    "epddpgn: Display the game using PGN\n\n"
    "This command displays the current game in PGN form. It takes no\n"
    "parameters.\n",
    // epddsml
    "epddsml: Display SAN move list\n\n"
    "This command displays the count of the moves of the current position\n"
    "and their SAN texts in ASCII order. It takes no parameters.\n",
    // epddstr
    "epddstr: Display the PGN Seven Tag Roster\n\n"
    "This command displays the seven tags of the current game: Event, Site,\n"
    "Date, Round, White, Black and Result. It takes no parameters.\n",
    // epddtpv
    "epddtpv: Display a PGN tag pair value\n\n"
    "This command displays the value of one tag of the current game. It\n"
    "takes one parameter, the tag name.\n",
    // epdenum
    "epdenum: Enumerate positions in an EPD file\n\n"
    "This command takes a depth, an input EPD file and a result file. For\n"
    "each input record it counts the move paths of that length and writes\n"
    "the record with acd, acn and acs operations to the result file. The\n"
    "grand total is printed.\n",
    // epdhelp
    "epdhelp: Display available EPD glue commands\n\n"
    "This command lists the EPD commands, one line each. Use epdmore for the\n"
    "details of one of them.\n",
    // epdlink
    "epdlink: Slave to the Argus moderator program\n\n"
    "With this command the host program follows the Argus tournament\n"
    "referee on a given host and port; Argus must be started first.\n"
    "This version does not implement it yet.\n",
    // epdlpgn
    "epdlpgn: Load the game from a PGN file\n\n"
    "This command loads the first game of a PGN file. It takes one\n"
    "parameter, the file name. This version does not implement it yet.\n",
    // epdlrec
    "epdlrec: Load a selected EPD record from a file\n\n"
    "This command takes a file name and a record number and makes the\n"
    "record of that number (counted from 1) in a benchmark file the current\n"
    "position.\n",
    // epdmore
    "epdmore: Display detailed help for a given command\n\n"
    "This command displays the detailed help of one EPD command. It takes\n"
    "one parameter, the command word.\n",
    // epdnoop
    "epdnoop: No operation\n\n"
    "This command does nothing; it serves development.\n",
    // epdpfdn
    "epdpfdn:  Process file: data normalization\n\n"
    "This command takes an input and an output EPD file and writes each\n"
    "record of the input in its canonical external form.\n",
    // epdpfdr
    "epdpfdr:  Process file: data repair\n\n"
    "This command takes an input and an output EPD file and writes each\n"
    "record with the move data of its am, bm, pm, pv, sm and sv operations\n"
    "mapped to SAN.\n",
    // epdpfga
    "epdpfga:  Process file: general analysis\n\n"
    "This command takes an input and an output EPD file, searches each\n"
    "position and writes the results in the acd, acn, acs, ce and pv\n"
    "operations.\n",
    // epdpflc
    "epdpflc:  Process file: locate cooks\n\n"
    "This command takes one EPD result file. A record whose ce shows a\n"
    "forced mate and whose search move is not among its bm moves is\n"
    "reported as a cook.\n",
    // epdpfop
    "epdpfop:  Process file: operation purge\n\n"
    "This command takes an operation mnemonic, an input file and an output\n"
    "file, and copies the input to the output without that operation.\n",
    // epdscor
    "epdscor:  Score EPD analysis file\n\n"
    "This command takes one analysis result file and prints a short\n"
    "statistical report on it.\n",
    // epdshow
    "epdshow:  Show EPD four fields for the current position\n\n"
    "This command prints the four EPD fields of the current position. It\n"
    "takes no parameters.\n",
    // epdspgn
    "epdspgn: Save the game to a PGN file\n\n"
    "This command writes the current game in PGN form to the named file; an\n"
    "existing file is overwritten. It takes one parameter.\n",
    // epdstpv
    "epdstpv: Set a PGN tag pair value\n\n"
    "This command takes a tag name and a value and sets that tag of the\n"
    "current game; underscores in the value become blanks.\n",
    // epdtest
    "epdtest:  Developer testing\n\n"
    "This command serves the developers' tests. It takes no parameters.\n"
    "This version does not implement it yet.\n",
};

}  // namespace

// The range is tested before the subscript, so -1 or 26 gives a string literal instead of reading
// outside the array, and a caller can print the result without a null check. Index 14, for
// example, gives the text of epdmore. The bound 26 is written out here and in the declaration of
// kHelp; both must change when a command is added, or the new text stays out of reach. The pointer
// refers to static storage: it stays valid for the whole run and must not be freed.
const char* GlueCommandHelp(int index) { return index >= 0 && index < 26 ? kHelp[index] : ""; }
