// SAN writing and the tolerant move-text reader of the kit.
#include "epd/kit_san.h"

#include <cctype>
#include <cstring>

namespace kit {
namespace {

// Translates moves to text and back, with the legal move list as the judge of what is ambiguous.
// MoveToSan writes the shortest form that singles out the move. In the other direction
// MatchMoveText has ReadMoveText break the text into a MoveText without looking at the board, then
// passes the legal moves through Fits and accepts the text only when exactly one remains.
constexpr char kPieceLetters[] = "PNBRQK";

// A reading of move text: what it says about the move, -1 where silent.
struct MoveText {
  int castle = 0;  // 0 none, kCastleShort, kCastleLong
  int kind = -1;   // piece kind 0..5; -1 unknown (coordinates)
  int from_file = -1, from_rank = -1;
  int to = -1;
  int promote = -1;  // promotion kind 1..4 (knight..queen), 0 none given
  bool coordinates = false;
};

int PromotionKindOfLetter(char c) {
  switch (toupper(static_cast<unsigned char>(c))) {
    case 'N':
      return 1;
    case 'B':
      return 2;
    case 'R':
      return 3;
    case 'Q':
      return 4;
    default:
      return -1;
  }
}

// Reads the text into `out`; false when it cannot be a move at all.
bool ReadMoveText(const std::string& raw, MoveText* out) {
  if (raw.empty() || raw.size() > kMaxMoveTextLength) return false;
  std::string t = raw;
  // Annotation and check marks at the end.
  while (!t.empty() && strchr("+#!?", t.back())) t.pop_back();
  if (t.size() > 4 && t.compare(t.size() - 4, 4, "e.p.") == 0) t.resize(t.size() - 4);
  if (t.empty()) return false;
  // Castling, with letters or digits.
  std::string upper;
  // The upper-case copy serves castling only; elsewhere case matters, as 'B' is a bishop and 'b' a
  // file.
  for (char c : t) upper += char(toupper(static_cast<unsigned char>(c)));
  if (upper == "O-O" || upper == "0-0") {
    out->castle = kCastleShort;
    return true;
  }
  if (upper == "O-O-O" || upper == "0-0-0") {
    out->castle = kCastleLong;
    return true;
  }
  // Coordinates: from square, optional '-' or 'x', to square, optional
  // promotion letter with or without '='.
  {
    std::string c;
    // "e7-e8=Q" shrinks to "e7e8Q": file 4, rank 6, destination 60, promotion 4. "Ng1-f3" does not
    // start with a square and goes on to the SAN part.
    for (char ch : t)
      if (ch != '-' && ch != 'x' && ch != '=') c += ch;
    if ((c.size() == 4 || c.size() == 5) && SquareFromName(c.c_str()) >= 0 &&
        SquareFromName(c.c_str() + 2) >= 0 && islower(static_cast<unsigned char>(t[0]))) {
      int promote = 0;
      if (c.size() == 5) {
        promote = PromotionKindOfLetter(c[4]);
        if (promote < 0) return false;
      }
      out->coordinates = true;
      out->from_file = c[0] - 'a';
      out->from_rank = c[1] - '1';
      out->to = SquareFromName(c.c_str() + 2);
      out->promote = promote;
      return true;
    }
  }
  // SAN: piece letter, disambiguation, capture mark, destination,
  // promotion.
  size_t at = 0;
  out->kind = 0;
  // strchr also finds the terminating zero of the letters, so a zero character needs the extra
  // t[0] test. Without a piece letter the move is a pawn's.
  if (const char* p = strchr(kPieceLetters, t[0]); p && t[0]) {
    out->kind = int(p - kPieceLetters);
    at = 1;
  }
  std::string rest;
  for (size_t i = at; i < t.size(); i++)
    if (t[i] != 'x' && t[i] != ':' && t[i] != '-') rest += t[i];
  // A promotion letter follows the destination's rank, with or without '='.
  out->promote = 0;
  // In "e8=Q" rank_at moves back from the '=' to the '8', and the text is cut to "e8"; "e8Q" finds
  // the '8' at once.
  if (rest.size() >= 3 && PromotionKindOfLetter(rest.back()) > 0) {
    size_t rank_at = rest.size() - 2;
    if (rest[rank_at] == '=' && rest.size() >= 4) rank_at--;
    if (isdigit(static_cast<unsigned char>(rest[rank_at]))) {
      out->promote = PromotionKindOfLetter(rest.back());
      rest.resize(rank_at + 1);
    }
  }
  if (rest.size() < 2) return false;
  // The destination is the last two characters. What precedes it is disambiguation: "Nbd2" leaves
  // "b", "R1a3" leaves "1".
  out->to = SquareFromName(rest.c_str() + rest.size() - 2);
  if (out->to < 0) return false;
  rest.resize(rest.size() - 2);
  for (char c : rest) {
    // A file is accepted only before a rank, and neither may appear twice.
    if (c >= 'a' && c <= 'h' && out->from_file < 0 && out->from_rank < 0)
      out->from_file = c - 'a';
    else if (c >= '1' && c <= '8' && out->from_rank < 0)
      out->from_rank = c - '1';
    else
      return false;
  }
  if (out->promote > 0 && out->kind != 0) return false;
  return true;
}

int PromotionOfMove(const Move& m) { return m.kind >= kPromoteKnight ? m.kind - kPromoteKnight + 1 : 0; }

bool Fits(const MoveText& t, const Move& m) {
  // A castling text fills in nothing but `castle`, so the other fields must not be compared.
  if (t.castle) return m.kind == t.castle;
  if (m.to != t.to) return false;
  if (t.from_file >= 0 && (m.from & 7) != t.from_file) return false;
  if (t.from_rank >= 0 && (m.from >> 3) != t.from_rank) return false;
  // A promotion has to be spelled out: "e8" reads as 0 and does not fit a queen promotion, which
  // is 4.
  if (PromotionOfMove(m) != t.promote) return false;
  // Coordinates give the whole start square, so the piece, unknown here, need not be compared.
  if (t.coordinates) return true;
  if (KindOf(m.piece) != t.kind) return false;
  // A pawn capture always names the file it leaves.
  if (t.kind == 0 && m.captured != kEmpty && t.from_file < 0) return false;
  if (t.kind == 0 && m.captured == kEmpty && t.from_file >= 0 && t.from_file != (m.to & 7)) return false;
  return true;
}

}  // namespace

// `p` must be the position before the move, since both the rival moves and the check mark are
// worked out from it.
std::string MoveToSan(const Position& p, const Move& m) {
  std::string san;
  int kind = KindOf(m.piece);
  if (m.kind == kCastleShort) {
    san = "O-O";
  } else if (m.kind == kCastleLong) {
    san = "O-O-O";
  } else {
    if (kind == 0) {
      if (m.captured != kEmpty) {
        san += char('a' + (m.from & 7));
        san += 'x';
      }
    } else {
      san += kPieceLetters[kind];
      // Disambiguation: file, else rank, else both.
      std::vector<Move> moves;
      // Using legal moves means that a pinned man which cannot go there forces no disambiguation.
      GenerateLegalMoves(p, &moves);
      bool other = false, same_file = false, same_rank = false;
      for (const Move& o : moves) {
        if (o.to != m.to || o.from == m.from || o.piece != m.piece) continue;
        other = true;
        if ((o.from & 7) == (m.from & 7)) same_file = true;
        if ((o.from >> 3) == (m.from >> 3)) same_rank = true;
      }
      if (other) {
        // Knights on b1 and f3 that both reach d2 give "Nbd2"; rooks on a1 and a5 that both reach
        // a3 share a file and give "R1a3". The full square is used when other men share the file
        // and the rank.
        if (!same_file)
          san += char('a' + (m.from & 7));
        else if (!same_rank)
          san += char('1' + (m.from >> 3));
        else
          san += SquareName(m.from);
      }
      if (m.captured != kEmpty) san += 'x';
    }
    san += SquareName(m.to);
    if (m.kind >= kPromoteKnight) {
      san += '=';
      san += kPieceLetters[m.kind - kPromoteKnight + 1];
    }
  }
  Position after = p;
  ApplyMove(&after, m);
  // ApplyMove has passed the turn, so this asks about the opponent's king; no legal reply then
  // means mate.
  if (InCheck(after)) {
    std::vector<Move> replies;
    san += GenerateLegalMoves(after, &replies) ? '+' : '#';
  }
  return san;
}

int MatchMoveText(const Position& p, const std::string& text, Move* move) {
  MoveText t;
  if (!ReadMoveText(text, &t)) return 0;
  std::vector<Move> moves;
  GenerateLegalMoves(p, &moves);
  int found = 0;
  for (const Move& m : moves) {
    if (!Fits(t, m)) continue;
    // A second fit makes the text ambiguous. `move` already holds the first fit by then, so it has
    // meaning only when 1 is returned.
    if (++found > 1) return 0;
    *move = m;
  }
  return found;
}

// Castling comes out as the king's own move, such as "e1g1", and MatchMoveText reads it back
// through the coordinate form.
std::string MoveToCoordinates(const Move& m) {
  std::string text = SquareName(m.from) + SquareName(m.to);
  if (m.kind >= kPromoteKnight) text += "nbrq"[m.kind - kPromoteKnight];
  return text;
}

}  // namespace kit
