/*
 * Turns expression texts into trees of nodes and computes their values by recursion over those
 * trees. A text is looked up in a process-wide cache first; on a miss the parser builds the tree,
 * and the cache and its users share it by reference count. Evaluation walks the nodes inside
 * guardedCall and keeps the procedures and variables it finds in the nodes themselves, so later
 * runs skip the lookup. A syntax error leaves the parser as a private exception and becomes a
 * raised fault; when a handler returns a value for a fault, that value replaces the failed
 * operation's result and evaluation goes on.
 */
#include "platform/eval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/error.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/whole.h"

namespace platform {

namespace {

// The order must match kOpNames, which is indexed by the enumerator's number.
enum class Op : uint8_t { Add, Sub, Mul, Div, Mod, Eq, Ne, Lt, Le, Gt, Ge, Contains };

// The kind decides which fields count: value for a literal, name for a variable or call, kids for
// operands, arguments and list elements. A default node is the literal NIL, which items() relies
// on for empty places.
struct Node {
  enum class Kind : uint8_t { Literal, Variable, Call, Index, MakeList, Negate, Not, Binary, And, Or };
  Kind kind = Kind::Literal;
  Op op = Op::Add;
  Value value;
  std::string name;
  std::vector<Node> kids;
  int height = 1;  // of the tree below and including this node
  // Resolved on first use. Procedure entries and public variables never
  // move, so a resolved pointer stays good, a variable's as long as the
  // store is not cleared.
  mutable const ProcedureEntry* proc = nullptr;
  mutable Value* slot = nullptr;
  // The store's generation when slot was looked up; a different current one marks the pointer as
  // stale.
  mutable uint64_t slotGeneration = 0;
};

// Bounds the operator nodes of one text: binary() and unary() count towards it, literals, names,
// calls and lists do not.
constexpr int kMaxNodes = 20000;

// Unwinds the parser from any depth to parseText, which turns it into the syntax fault.
struct SyntaxError {};

// Recursive descent over a view that must stay valid during the parse. Each method starts at pos_,
// consumes what it recognises and returns its node or throws. Precedence follows the chain of
// calls from expression() down to primary(), so 1+2*3 becomes Add(1, Mul(2, 3)).
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Node parseAll() {
    Node n = expression();
    skipSpace();
    // Anything left over is malformed: "1 2" fails here instead of yielding 1.
    if (pos_ != s_.size()) fail();
    return n;
  }

 private:
  [[noreturn]] static void fail() { throw SyntaxError{}; }

  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }

  // Consumes the symbol when it comes next.
  bool take(std::string_view sym) {
    skipSpace();
    // pos_ never passes the end, so substr cannot throw; at the end it gives an empty view, which
    // matches no symbol.
    if (s_.substr(pos_, sym.size()) != sym) return false;
    pos_ += sym.size();
    return true;
  }

  // Consumes a dotted keyword such as .AND., in any letter case.
  bool takeKeyword(std::string_view word) {
    skipSpace();
    // The word and both its dots must fit: AND takes five characters, with the second dot at pos_
    // + 4.
    if (pos_ + word.size() + 2 > s_.size() || s_[pos_] != '.' || s_[pos_ + word.size() + 1] != '.') return false;
    if (!textMatch(s_.substr(pos_ + 1, word.size()), word, Upper)) return false;
    pos_ += word.size() + 2;
    return true;
  }

  void expect(std::string_view sym) {
    if (!take(sym)) fail();
  }

  // One level more of brackets or prefix operators, each of which the
  // parser enters by recursion.
  struct Nest {
    explicit Nest(int& d) : depth(d) {
      // A throw here skips the destructor and leaves the depth one too high, which has no effect
      // because the exception ends the whole parse.
      if (++depth > kMaxNesting) fail();
    }
    ~Nest() { --depth; }
    int& depth;
  };

  // The node over its kids, refused when the tree grows too high to
  // evaluate (and to destroy) by recursion.
  static Node& grown(Node& n) {
    // Kids are complete before their parent, so their heights are final. A leaf has height 1, and
    // 1+1+1 has 3: the inner sum is 2, the outer one stands above it.
    for (const Node& k : n.kids) n.height = std::max(n.height, k.height + 1);
    if (n.height > kMaxTreeHeight) fail();
    return n;
  }

  Node binary(Node::Kind kind, Op op, Node a, Node b) {
    if (++nodes_ > kMaxNodes) fail();
    Node n;
    n.kind = kind;
    n.op = op;
    n.kids.push_back(std::move(a));
    n.kids.push_back(std::move(b));
    // grown() returns a reference to the local node; without the move the whole subtree would be
    // copied.
    return std::move(grown(n));
  }

  Node unary(Node::Kind kind, Node a) {
    if (++nodes_ > kMaxNodes) fail();
    Node n;
    n.kind = kind;
    n.kids.push_back(std::move(a));
    return std::move(grown(n));
  }

  // The loop makes chains lean left: A .OR. B .OR. C is Or(Or(A, B), C). Or and And nodes ignore
  // op, so Op::Add merely fills the argument.
  Node expression() {
    Node n = conjunction();
    while (takeKeyword("OR")) n = binary(Node::Kind::Or, Op::Add, std::move(n), conjunction());
    return n;
  }

  Node conjunction() {
    Node n = negation();
    while (takeKeyword("AND")) n = binary(Node::Kind::And, Op::Add, std::move(n), negation());
    return n;
  }

  // Binds looser than a comparison: .NOT. A = B negates the result of A = B. Each repeated .NOT.
  // recurses and so takes one level of nesting.
  Node negation() {
    skipSpace();
    bool bang = s_.substr(pos_, 1) == "!" && s_.substr(pos_, 2) != "!=";
    if (bang) ++pos_;
    if (bang || takeKeyword("NOT")) {
      Nest nest(depth_);
      return unary(Node::Kind::Not, negation());
    }
    return comparison();
  }

  Node comparison() {
    Node n = sum();
    for (;;) {
      Op op;
      // Longer symbols come before their own beginnings. With "=" tried first, "a == b" would
      // leave a second "=" that no operand can start with.
      if (take("==")) {
        op = Op::Eq;
      } else if (take("!=") || take("<>") || take("#")) {
        op = Op::Ne;
      } else if (take("<=")) {
        op = Op::Le;
      } else if (take(">=")) {
        op = Op::Ge;
      } else if (take("=")) {
        op = Op::Eq;
      } else if (take("<")) {
        op = Op::Lt;
      } else if (take(">")) {
        op = Op::Gt;
      } else if (take("$")) {
        op = Op::Contains;
      } else {
        return n;
      }
      // Comparisons chain to the left: 1 < 2 < 3 compares the logical result of 1 < 2 with 3,
      // which ordering() refuses as an argument fault.
      n = binary(Node::Kind::Binary, op, std::move(n), sum());
    }
  }

  Node sum() {
    Node n = product();
    for (;;) {
      if (take("+")) {
        n = binary(Node::Kind::Binary, Op::Add, std::move(n), product());
      } else if (take("-")) {
        n = binary(Node::Kind::Binary, Op::Sub, std::move(n), product());
      } else {
        return n;
      }
    }
  }

  Node product() {
    Node n = prefix();
    for (;;) {
      if (take("*")) {
        n = binary(Node::Kind::Binary, Op::Mul, std::move(n), prefix());
      } else if (take("/")) {
        n = binary(Node::Kind::Binary, Op::Div, std::move(n), prefix());
      } else if (take("%")) {
        n = binary(Node::Kind::Binary, Op::Mod, std::move(n), prefix());
      } else {
        return n;
      }
    }
  }

  // A sign binds tighter than * but looser than [ ], so -a[1] negates the element. A plus leaves
  // no node and checks no type.
  Node prefix() {
    bool minus = take("-");
    if (!minus && !take("+")) return postfix();
    Nest nest(depth_);
    return minus ? unary(Node::Kind::Negate, prefix()) : prefix();
  }

  // a[i, j] and a[i][j] give the same tree, Index(Index(a, i), j).
  Node postfix() {
    Node n = primary();
    while (take("[")) {
      Nest nest(depth_);
      do {
        n = binary(Node::Kind::Index, Op::Add, std::move(n), expression());
      } while (take(","));
      expect("]");
    }
    return n;
  }

  // Comma-separated expressions up to the closing symbol; an empty place
  // between commas is NIL, and nothing at all is no element.
  std::vector<Node> items(std::string_view close) {
    Nest nest(depth_);
    std::vector<Node> out;
    if (take(close)) return out;
    for (;;) {
      skipSpace();
      // A comma just before the closing symbol adds a NIL, so "f(1,)" and "f(,)" both have two
      // arguments while "f()" has none.
      if (s_.substr(pos_, 1) == "," || s_.substr(pos_, close.size()) == close) {
        out.emplace_back();  // a literal NIL
      } else {
        out.push_back(expression());
      }
      if (take(close)) return out;
      expect(",");
    }
  }

  static bool identStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  Node literal(Value v) {
    Node n;
    n.value = std::move(v);
    return n;
  }

  Node primary() {
    skipSpace();
    if (pos_ >= s_.size()) fail();
    char c = s_[pos_];
    // A dot followed by a digit starts a number, as in .5; other dots are left to the keywords
    // below.
    if (digit(c) || (c == '.' && pos_ + 1 < s_.size() && digit(s_[pos_ + 1]))) return number();
    if (c == '"' || c == '\'') return text(c);
    if (takeKeyword("T")) return literal(true);
    if (takeKeyword("F")) return literal(false);
    if (take("(")) {
      Nest nest(depth_);
      Node n = expression();
      expect(")");
      return n;
    }
    if (take("{")) {
      Node n;
      n.kind = Node::Kind::MakeList;
      n.kids = items("}");
      return std::move(grown(n));
    }
    if (identStart(c)) return name();
    fail();
  }

  Node number() {
    size_t start = pos_;
    while (pos_ < s_.size() && digit(s_[pos_])) ++pos_;
    // The dot belongs to the number only when a digit follows, so in "30.AND." the number ends at
    // 30 and the keyword keeps its dot.
    if (pos_ < s_.size() && s_[pos_] == '.' && pos_ + 1 < s_.size() && digit(s_[pos_ + 1])) {
      ++pos_;
      while (pos_ < s_.size() && digit(s_[pos_])) ++pos_;
    }
    // A number beyond what a double holds, either way, is malformed.
    double n = 0;
    auto [end, fault] = std::from_chars(s_.data() + start, s_.data() + pos_, n);
    if (fault != std::errc() || end != s_.data() + pos_) fail();
    return literal(n);
  }

  // There are no escapes: the text runs to the next quote of the same kind, so one kind can only
  // appear between quotes of the other.
  Node text(char quote) {
    size_t end = s_.find(quote, pos_ + 1);
    if (end == std::string_view::npos) fail();
    Node n = literal(std::string(s_.substr(pos_ + 1, end - pos_ - 1)));
    pos_ = end + 1;
    return n;
  }

  Node name() {
    size_t start = pos_;
    while (pos_ < s_.size() && (identStart(s_[pos_]) || digit(s_[pos_]))) ++pos_;
    std::string id(s_.substr(start, pos_ - start));
    // take() skips blanks, so "F (1)" is a call as well. The bracket is tested before NIL, so NIL
    // followed by one is a call too.
    if (take("(")) {
      Node n;
      n.kind = Node::Kind::Call;
      n.name = upper(id);
      n.kids = items(")");
      return std::move(grown(n));
    }
    if (textMatch(id, "NIL", Upper)) return literal(Value());
    Node n;
    n.kind = Node::Kind::Variable;
    n.name = upper(id);
    return n;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
  int nodes_ = 0;
};

constexpr const char* kOpNames[] = {"+", "-", "*", "/", "%", "=", "<>", "<", "<=", ">", ">=", "$"};

// The date so many whole days (the fraction dropped) later; computed wide,
// and a numeric error beyond the day numbers that a date holds.
Value movedDate(Date d, double days, const char* opName) {
  using Day = std::numeric_limits<int32_t>;
  // trunc drops the fraction towards zero: a date minus 1.9 arrives as -1.9 and moves back one
  // day, not two.
  std::optional<int64_t> day = wholeIn(double(d.day) + std::trunc(days), Day::min(), Day::max());
  if (!day) return raiseFault(Fault::Numeric, opName);
  return Date{static_cast<int32_t>(*day)};
}

// The operand types choose the meaning, and pairs without one, such as a number minus a date,
// raise an argument fault.
Value arithmetic(Op op, const Value& a, const Value& b) {
  const char* opName = kOpNames[static_cast<int>(op)];
  if (a.isNumber() && b.isNumber()) {
    double x = a.number(), y = b.number();
    switch (op) {
      case Op::Add:
        return x + y;
      case Op::Sub:
        return x - y;
      case Op::Mul:
        return x * y;
      case Op::Div:
        return y == 0 ? raiseFault(Fault::ZeroDivide, opName) : Value(x / y);
      case Op::Mod:
        // fmod keeps the sign of the dividend: -7 % 3 is -1.
        return y == 0 ? raiseFault(Fault::ZeroDivide, opName) : Value(std::fmod(x, y));
      default:
        break;
    }
  }
  if (op == Op::Add && a.isText() && b.isText()) return a.text() + b.text();
  if (a.isDate() && b.isNumber() && (op == Op::Add || op == Op::Sub)) {
    return movedDate(a.date(), op == Op::Add ? b.number() : -b.number(), opName);
  }
  if (op == Op::Add && a.isNumber() && b.isDate()) return movedDate(b.date(), a.number(), opName);
  // Subtracted as doubles, since the distance between two day numbers can exceed 32 bits.
  if (op == Op::Sub && a.isDate() && b.isDate()) return double(a.date().day) - double(b.date().day);
  return raiseArgument(opName);
}

// Ordering of two values of one orderable type; raises otherwise.
Value ordering(Op op, const Value& a, const Value& b) {
  // Each type is reduced to a sign, so one switch serves them all. False sorts before true.
  int cmp;
  if (a.isNumber() && b.isNumber()) {
    cmp = a.number() < b.number() ? -1 : a.number() > b.number() ? 1 : 0;
  } else if (a.isText() && b.isText()) {
    cmp = a.text().compare(b.text());
  } else if (a.isDate() && b.isDate()) {
    cmp = a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
  } else if (a.isLogical() && b.isLogical()) {
    cmp = int(a.logical()) - int(b.logical());
  } else {
    return raiseArgument(kOpNames[static_cast<int>(op)]);
  }
  switch (op) {
    case Op::Lt:
      return cmp < 0;
    case Op::Le:
      return cmp <= 0;
    case Op::Gt:
      return cmp > 0;
    // Stands for >=, as binaryOp sends only the four ordering operators here.
    default:
      return cmp >= 0;
  }
}

Value binaryOp(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::Eq:
      return a == b;
    case Op::Ne:
      return !(a == b);
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
      return ordering(op, a, b);
    case Op::Contains:
      // The left text is sought in the right one: "b" $ "abc" is true.
      if (a.isText() && b.isText()) return b.text().find(a.text()) != std::string::npos;
      return raiseArgument("$");
    default:
      return arithmetic(op, a, b);
  }
}

Value evalNode(const Node& n);

// The variable a node names, when it is one that exists.
const Value* variableSlot(const Node& n) {
  if (n.kind != Node::Kind::Variable) return nullptr;
  // Looked up again while it does not exist, and after the store was cleared.
  if (!n.slot || n.slotGeneration != publicGeneration()) {
    n.slot = findPublic(n.name);
    n.slotGeneration = publicGeneration();
  }
  return n.slot;
}

// A logical operand of .AND., .OR. or .NOT.
bool logicalOperand(const Node& n, const char* op) {
  Value v = evalNode(n);
  if (v.isLogical()) return v.logical();
  // The handler's value, reduced by isTrue(), takes the operand's place.
  return raiseArgument(op).isTrue();
}

Value call(const Node& n) {
  if (!n.proc) {
    // A miss is not remembered, so a procedure registered later is found at the next evaluation.
    n.proc = findProcedure(n.name);
    if (!n.proc) return raiseNoFunction(n.name);
  }
  constexpr size_t kInline = 8;
  size_t count = n.kids.size();
  if (count == 0) return invoke(*n.proc, {});
  // An existing variable as the sole argument is handed over as the store's own value, not a copy.
  // Any other argument, or a variable that does not exist, is evaluated below.
  if (count == 1 && n.proc->passing == Passing::InPlace)
    if (const Value* v = variableSlot(n.kids[0])) return invoke(*n.proc, Args(v, 1));
  if (count <= kInline) {
    // Up to eight arguments sit on the stack, which saves a heap allocation for the array.
    Value args[kInline];
    for (size_t i = 0; i < count; ++i) args[i] = evalNode(n.kids[i]);
    return invoke(*n.proc, Args(args, count));
  }
  std::vector<Value> args;
  args.reserve(count);
  for (const Node& k : n.kids) args.push_back(evalNode(k));
  return invoke(*n.proc, args);
}

// Recursion goes no deeper than the tree's height, which the parser bounded.
Value evalNode(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Literal:
      return n.value;
    case Node::Kind::Variable:
      if (const Value* v = variableSlot(n)) return *v;
      return readPublic(n.name);  // raises: no such variable
    case Node::Kind::Call:
      return call(n);
    case Node::Kind::Index: {
      Value list = evalNode(n.kids[0]);
      // Evaluated before the type test, so a call in the position runs even when the base is no
      // list.
      Value pos = evalNode(n.kids[1]);
      if (!list.isList()) return raiseArgument("array access");
      return list.list()->at(pos);
    }
    case Node::Kind::MakeList: {
      // A new list at each evaluation, so two runs of one cached text do not share it.
      ListRef l = List::make();
      for (const Node& k : n.kids) l->append(evalNode(k));
      return l;
    }
    case Node::Kind::Negate: {
      Value v = evalNode(n.kids[0]);
      return v.isNumber() ? Value(-v.number()) : raiseArgument("-");
    }
    case Node::Kind::Not:
      return !logicalOperand(n.kids[0], ".NOT.");
    case Node::Kind::And:
      // && stops at a false left operand, so the right one is then neither evaluated nor able to
      // raise. .OR. below stops likewise at a true one.
      return logicalOperand(n.kids[0], ".AND.") && logicalOperand(n.kids[1], ".AND.");
    case Node::Kind::Or:
      return logicalOperand(n.kids[0], ".OR.") || logicalOperand(n.kids[1], ".OR.");
    case Node::Kind::Binary: {
      // A statement of its own fixes the order, left before right; as two arguments of one call
      // they could run in either order.
      Value a = evalNode(n.kids[0]);
      return binaryOp(n.op, a, evalNode(n.kids[1]));
    }
  }
  return Value();
}

// Keyed by the text exactly as written, so other spacing or letter case makes a separate entry.
struct Cache {
  std::unordered_map<std::string, ExprRef, TextHash, std::equal_to<>> parsed;
  size_t parses = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Beyond this many texts the cache starts afresh; holders of parsed forms
// keep theirs.
constexpr size_t kCacheLimit = 1 << 14;

}  // namespace

// Owns a copy of its text, as the view it was parsed from may not last. The tree stays fixed after
// construction except for the mutable lookups that evaluation fills in.
class Expr {
 public:
  Expr(std::string_view text, Node root) : text_(text), root_(std::move(root)) {}
  const std::string& text() const { return text_; }  // as parsed, which errors name
  const Node& root() const { return root_; }

 private:
  std::string text_;
  Node root_;
};

namespace {

// Parses and caches a text; a malformed one raises and leaves the handler's
// value in *raised.
ExprRef parseText(std::string_view text, Value* raised) {
  Cache& c = cache();
  if (auto it = c.parsed.find(text); it != c.parsed.end()) return it->second;
  // Counted before parsing, so malformed texts count too. They are not cached, and each use parses
  // and raises again.
  ++c.parses;
  ExprRef e;
  try {
    e = std::make_shared<const Expr>(text, Parser(text).parseAll());
  } catch (const SyntaxError&) {
    *raised = raiseFault(Fault::Syntax, text);
    return nullptr;
  }
  if (c.parsed.size() >= kCacheLimit) c.parsed.clear();
  c.parsed.emplace(std::string(text), e);
  return e;
}

}  // namespace

ExprRef parse(std::string_view text) {
  Value ignored;
  return parseText(text, &ignored);
}

// The tree is walked in place, so the caller must keep e alive until this returns.
Value evaluate(const Expr& e) {
  return guardedCall(e.text(), [&] { return evalNode(e.root()); });
}

const ProcedureEntry* plainCall(const Expr& e) {
  const Node& n = e.root();
  if (n.kind != Node::Kind::Call || !n.kids.empty()) return nullptr;
  // Shares the node's lookup with call(), so whichever runs first resolves it for both.
  if (!n.proc) n.proc = findProcedure(n.name);
  return n.proc;
}

Value evaluate(std::string_view text) {
  return guardedCall(text, [&] {
    Value raised;
    // This reference keeps the tree alive while it runs, since a nested evaluation may fill the
    // cache and clear it.
    ExprRef e = parseText(text, &raised);
    return e ? evalNode(e->root()) : raised;
  });
}

size_t parseCount() { return cache().parses; }

}  // namespace platform
