// EPD record parsing and writing.
#include "epd/kit_epd.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {

// Inclusive: an opcode of 15 characters passes, one of 16 is refused.
constexpr size_t kMaxOpcodeLength = 15;
// The hmvc and fmvn operations made from FEN clocks count towards this limit too.
constexpr size_t kMaxOperations = 256;
// Used as a modulus, so clock values stay in 0..99999: 123456 is stored as 23456.
constexpr int kClockLimit = 100000;

// The order is also the piece numbering: 0..5 white pawn to king, 6..11 black. FourFields indexes
// this string directly with a board value, so it must agree with what MakePiece returns.
constexpr char kPieceChars[] = "PNBRQKpnbrqk";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The limit of six digits keeps the later atoi within int. An empty text or a sign fails.
bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Squares are numbered rank * 8 + file, and the text starts at the eighth rank, so rank runs from
// 7 down to 0. For "4P3" file goes to 4, the pawn is stored there, file becomes 5 and the 3 brings
// it to 8. On failure the board is left partly filled.
bool ParsePlacement(const std::string& text, Position* p, std::string* error) {
  // Digits only advance file and write nothing, so the squares they skip must be empty beforehand.
  for (int s = 0; s < 64; s++) p->board[s] = kEmpty;
  int rank = 7, file = 0;
  for (char c : text) {
    if (c == '/') {
      // The test for rank 0 stops a ninth rank, which would make the board index negative.
      if (file != 8 || rank == 0) {
        *error = "a rank of the placement does not hold eight squares";
        return false;
      }
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) {
        *error = "a rank of the placement holds more than eight squares";
        return false;
      }
    } else if (const char* at = strchr(kPieceChars, c); at && c) {
      // Must come before the store: a ninth piece would land on the next higher rank, or past the
      // board when rank is 7.
      if (file > 7) {
        *error = "a rank of the placement holds more than eight squares";
        return false;
      }
      int index = int(at - kPieceChars);
      p->board[rank * 8 + file] = int8_t(index < 6 ? MakePiece(kWhite, index) : MakePiece(kBlack, index - 6));
      file++;
    } else {
      *error = "the placement holds a character that is no piece, digit or '/'";
      return false;
    }
  }
  // No '/' follows the last rank, so its length and the number of ranks are tested here.
  if (rank != 0 || file != 8) {
    *error = "the placement does not describe eight ranks of eight squares";
    return false;
  }
  return true;
}

// The next field of the four: text up to white space or ';'.
std::string NextField(const std::string& line, size_t* at) {
  while (*at < line.size() && IsBlank(line[*at])) (*at)++;
  size_t begin = *at;
  while (*at < line.size() && !IsBlank(line[*at]) && line[*at] != ';') (*at)++;
  // An empty result means the line ended or a ';' came first. The delimiter isn't consumed, so
  // repeated calls there stay empty.
  return line.substr(begin, *at - begin);
}

bool ValidOpcode(const std::string& text) {
  if (text.empty() || text.size() > kMaxOpcodeLength || !isalpha(static_cast<unsigned char>(text[0])))
    return false;
  for (char c : text)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// An empty operand needs quotes because without them it would vanish when the line is read again;
// a blank or ';' would split it.
bool NeedsQuotes(const Operand& operand) {
  if (operand.quoted || operand.text.empty()) return true;
  for (char c : operand.text)
    if (IsBlank(c) || c == ';' || c == '"') return true;
  return false;
}

}  // namespace

// Only white space separates tokens; quotes and ';' are ordinary characters, so "a  b;" gives "a"
// and "b;".
std::vector<std::string> Tokenize(const std::string& text) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) at++;
    size_t begin = at;
    while (at < text.size() && !IsBlank(text[at])) at++;
    if (at > begin) tokens.push_back(text.substr(begin, at - begin));
  }
  return tokens;
}

bool ParseEpdRecord(const std::string& raw, EpdRecord* record, std::string* error) {
  *record = EpdRecord();
  // Measured on the raw line, so text after a NUL byte counts too.
  if (raw.size() > kMaxRecordLine) {
    *error = "the line is too long";
    return false;
  }
  // Text after a NUL byte (some published suites end their lines with
  // one) is not part of the record.
  std::string line = raw.substr(0, raw.find('\0'));
  while (!line.empty() && IsBlank(line.back())) line.pop_back();
  size_t at = 0;
  // The calls run in this order, each moving at past its field.
  std::string placement = NextField(line, &at), side = NextField(line, &at);
  std::string castling = NextField(line, &at), ep = NextField(line, &at);
  // "-1 12": a dash run into the half-move clock.
  if (ep.size() > 1 && ep[0] == '-' && AllDigits(ep.substr(1))) {
    // Steps back over all but the dash: for "-1 12" at returns to the 1, and the clock step below
    // reads 1 and 12.
    at -= ep.size() - 1;
    ep = "-";
  }
  // Once one field is missing the later ones are empty as well, so testing the last covers all
  // four.
  if (ep.empty()) {
    *error = "the record does not hold the four position fields";
    return false;
  }
  Position& p = record->position;
  if (!ParsePlacement(placement, &p, error)) return false;
  if (side == "w") {
    p.active = kWhite;
  } else if (side == "b") {
    p.active = kBlack;
  } else {
    *error = "the side to move is neither \"w\" nor \"b\"";
    return false;
  }
  p.castling = 0;
  if (castling != "-") {
    for (char c : castling) {
      const char* bits = "KQkq";
      const char* found = strchr(bits, c);
      // The bit follows the place in "KQkq": K 1, Q 2, k 4, q 8. These must match the castling
      // constants FourFields tests. The test of c is needed because strchr also finds the
      // terminating NUL.
      int bit = found && c ? 1 << (found - bits) : 0;
      if (!bit || (p.castling & bit)) {
        *error = "the castling field is not \"-\" or a set of KQkq";
        return false;
      }
      p.castling |= bit;
    }
  }
  p.ep_square = kNoEnPassant;
  if (ep != "-") {
    int square = ep.size() == 2 ? SquareFromName(ep.c_str()) : -1;
    // Ranks count from 0 here, so 2 is the third and 5 the sixth. The rank isn't compared with the
    // side to move.
    if (square < 0 || ((square >> 3) != 2 && (square >> 3) != 5)) {
      *error = "the en-passant field is not \"-\" or a square of the third or sixth rank";
      return false;
    }
    p.ep_square = square;
  }
  // The two clock numbers of FEN text, when both follow.
  {
    // Reads ahead on copies of at. Unless both fields are numbers, at stays put and the same text
    // is parsed as operations.
    size_t probe = at;
    std::string first = NextField(line, &probe);
    size_t probe2 = probe;
    std::string second = NextField(line, &probe2);
    if (AllDigits(first) && AllDigits(second)) {
      // Kept as ordinary operations, so "0 1" is written back as "hmvc 0; fmvn 1;" and an explicit
      // hmvc later in the line is refused as a duplicate.
      record->operations.push_back({"hmvc", {{first, false}}});
      record->operations.push_back({"fmvn", {{second, false}}});
      at = probe2;
    }
  }
  // Operations: opcode, operands, ';'.
  while (true) {
    while (at < line.size() && (IsBlank(line[at]) || line[at] == ';')) at++;
    if (at >= line.size()) break;
    Operation operation;
    size_t begin = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != ';') at++;
    operation.opcode = line.substr(begin, at - begin);
    if (!ValidOpcode(operation.opcode)) {
      *error = "an operation does not begin with an opcode (a letter, then letters, digits or '_')";
      return false;
    }
    while (true) {
      while (at < line.size() && IsBlank(line[at])) at++;
      // The last operation of a line may lack its ';'.
      if (at >= line.size()) break;
      if (line[at] == ';') {
        at++;
        break;
      }
      Operand operand;
      if (line[at] == '"') {
        // There is no escape character: the next quote closes the operand, and blanks and ';'
        // before it belong to the text.
        size_t close = line.find('"', at + 1);
        if (close == std::string::npos) {
          *error = "a quoted operand is not closed";
          return false;
        }
        operand.text = line.substr(at + 1, close - at - 1);
        operand.quoted = true;
        at = close + 1;
      } else {
        // A quote also ends a bare operand, so ab"c d" gives two operands, ab and c d.
        begin = at;
        while (at < line.size() && !IsBlank(line[at]) && line[at] != ';' && line[at] != '"') at++;
        operand.text = line.substr(begin, at - begin);
      }
      operation.operands.push_back(operand);
    }
    // Keeps opcodes unique within a parsed record, so FindOperation's first match is the only one.
    if (FindOperation(*record, operation.opcode)) {
      *error = "the operation " + operation.opcode + " appears twice";
      return false;
    }
    if (record->operations.size() >= kMaxOperations) {
      *error = "the record holds too many operations";
      return false;
    }
    record->operations.push_back(operation);
  }
  // The clocks, from their operations.
  if (const std::string* hmvc = FirstOperand(*record, "hmvc"); hmvc && AllDigits(*hmvc))
    p.halfmove_clock = atoi(hmvc->c_str()) % kClockLimit;
  // A value that fails AllDigits leaves the number as the fresh record had it, while the operation
  // itself stays in the record.
  if (const std::string* fmvn = FirstOperand(*record, "fmvn"); fmvn && AllDigits(*fmvn))
    p.fullmove_number = atoi(fmvn->c_str()) % kClockLimit;
  // Runs once every field is set. Faults in the position don't make parsing fail;
  // RecordPositionFault reports them separately.
  NormalizePosition(&p);
  return true;
}

std::string FourFields(const Position& p) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int piece = p.board[rank * 8 + file];
      if (piece == kEmpty) {
        empty++;
        continue;
      }
      // A run of empty squares is written when a piece ends it, or after the h-file: a lone pawn
      // on the e-file gives "4P3", an empty rank "8".
      if (empty) text += char('0' + empty);
      empty = 0;
      text += kPieceChars[piece];
    }
    if (empty) text += char('0' + empty);
    if (rank) text += '/';
  }
  text += p.active == kWhite ? " w " : " b ";
  if (!p.castling) text += '-';
  if (p.castling & kWhiteShort) text += 'K';
  if (p.castling & kWhiteLong) text += 'Q';
  if (p.castling & kBlackShort) text += 'k';
  if (p.castling & kBlackLong) text += 'q';
  text += ' ';
  // Also called without an en-passant square, so SquareName must turn kNoEnPassant into "-" for
  // the text to parse again.
  text += SquareName(p.ep_square);
  return text;
}

// Clocks appear only through their operations: changing halfmove_clock in the position doesn't
// alter the text unless hmvc is set as well. No newline is added.
std::string WriteEpdRecord(const EpdRecord& record) {
  std::string text = FourFields(record.position);
  for (const Operation& operation : record.operations) {
    text += ' ';
    text += operation.opcode;
    for (const Operand& operand : operation.operands) {
      text += ' ';
      if (NeedsQuotes(operand))
        text += '"' + operand.text + '"';
      else
        text += operand.text;
    }
    text += ';';
  }
  return text;
}

// The pointer refers into the record's vector, so adding or deleting operations can invalidate it.
const Operation* FindOperation(const EpdRecord& record, const std::string& opcode) {
  for (const Operation& operation : record.operations)
    if (operation.opcode == opcode) return &operation;
  return nullptr;
}

void DeleteOperation(EpdRecord* record, const std::string& opcode) {
  // After an erase the next element moves into slot i, so i steps back to visit it. At 0 it wraps
  // round and the loop's i++ brings it to 0 again.
  for (size_t i = 0; i < record->operations.size(); i++)
    if (record->operations[i].opcode == opcode)
      record->operations.erase(record->operations.begin() + long(i--));
}

// An existing operation is replaced where it stands, so the order of the record is kept; a new one
// goes to the end. Operands are stored as unquoted, and NeedsQuotes decides when they are written.
void SetOperation(EpdRecord* record, const std::string& opcode, const std::vector<std::string>& operands) {
  Operation operation{opcode, {}};
  for (const std::string& text : operands) operation.operands.push_back({text, false});
  for (Operation& existing : record->operations)
    if (existing.opcode == opcode) {
      existing = operation;
      return;
    }
  record->operations.push_back(operation);
}

void SetIntegerOperation(EpdRecord* record, const std::string& opcode, long long value) {
  SetOperation(record, opcode, {std::to_string(value)});
}

// Null means either no such operation or one without operands. The pointer has the same lifetime
// as FindOperation's.
const std::string* FirstOperand(const EpdRecord& record, const std::string& opcode) {
  const Operation* operation = FindOperation(record, opcode);
  if (!operation || operation->operands.empty()) return nullptr;
  return &operation->operands[0].text;
}

std::string RecordPositionFault(const EpdRecord& record) { return PositionFault(record.position); }

// The clocks are copied with the position but get no operations, so the written record shows just
// the four fields until hmvc and fmvn are set.
EpdRecord RecordFromPosition(const Position& position) {
  EpdRecord record;
  record.position = position;
  return record;
}

}  // namespace kit
