// The one rule by which every walked list of the runtime moves its 1-based
// cursor (0 = no position): first := 1 (0 on an empty list); last := the
// length; next := cursor + 1 while the cursor is below the length, so a
// cursor left beyond a list that shrank never moves further out; previous
// := cursor - 1 when the cursor is above 1. A move that cannot move does
// nothing.
#pragma once

namespace runtime {

enum class Move { First, Last, Next, Previous };

inline double moved(double cursor, double length, Move m) {
  switch (m) {
    case Move::First:
      return length > 0 ? 1 : 0;
    case Move::Last:
      return length;
    case Move::Next:
      return cursor >= length ? cursor : cursor + 1;
    case Move::Previous:
      return cursor > 1 ? cursor - 1 : cursor;
  }
  return cursor;
}

}  // namespace runtime
