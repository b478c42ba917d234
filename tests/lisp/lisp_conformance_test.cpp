// The dialect's behaviour, case by case: each script with exactly what it
// prints (standard output and the printer's boxes, in order).
#include <gtest/gtest.h>

#include "support/lisp_harness.h"

namespace qvr::test {
namespace {

// Runs small scripts of the Lisp dialect and compares everything they print with a fixed text, so
// a change in evaluation, number handling or printing shows up as a changed string. Each row of
// the table becomes one test: the row's script goes through RunScript, which hands back the
// collected output and the way the run ended. A row passes only if the script ran to its end and
// the output matches to the last newline. To cover another behaviour, add a row; the test body
// stays as it is.
struct Case {
    // Becomes the last part of the test's name, so it has to be unique in the table and keep to
    // letters, digits and underscores, as googletest requires.
    const char* name;
    // Two levels of escapes meet here: `\\n` reaches the dialect's reader as backslash and n,
    // while `\n` is a real line break in the script. So string_escapes counts 3 for "a\\nb"
    // because the reader makes one character of the pair, and the comments row needs the real
    // break to end its `;` comment before (print 7).
    const char* script;
    // Print puts each argument on a line of its own, so (print a b) adds two lines, and strings
    // keep their quotes: (num2str -12) shows as "-12" in quotes.
    const char* printed;
};

// Several rows pin results that differ from common Lisps. The token 4294967297 is 2^32 + 1 and
// wraps to 1. Character 200 read back by elt is -56 as a signed byte, which as 16 bits is 65536 -
// 56 = 65480. In mapcar_evaluates_elements the element v is evaluated to 10, giving 1 + 10 = 11
// and 10 + 20 = 30, and the third number is dropped because the shorter list has ended. In
// do_inits_parallel b takes the outer a, 5, while the let row beside it sees the new a, 1. Keep
// such oddities when changing the interpreter, since scripts may rely on them.
const Case kCases[] = {
    // Dynamic binding.
    {"dynamic_scope", "(perm-space) (setf x 1) (defun g () x) (defun f (x) (g)) (print (f 5)) (print x)", "5\n1\n"},
    {"user_function_restores_after_call", "(perm-space) (setf n 7) (defun f (n) (+ n 1)) (print (f 1) n)", "2\n7\n"},
    {"let_sequential", "(print (let ((a 1) (b a)) b))", "1\n"},
    {"let_restores", "(perm-space) (setf a 9) (let ((a 1)) (print a)) (print a)", "1\n9\n"},
    {"do_parallel_and_restore",
     "(perm-space) (setf i 42) (print (do ((i 0 (setf i (+ i 1)))) ((>= i 3) i) nil)) (print i)", "3\n42\n"},
    {"do_inits_parallel", "(perm-space) (setf a 5) (print (do ((a 1) (b a)) (t b)))", "5\n"},
    {"for_loop", "(perm-space) (setf x 'old) (print (for x in '(1 2 3) do (print x))) (print x)",
     "1\n2\n3\nnil\nold\n"},
    // and / or / cond / select.
    {"and_or", "(print (and 1 2) (or nil 3) (and) (or) (and 1 nil))", "T\nT\nT\nnil\nnil\n"},
    {"cond_last_true_wins", "(print (cond (t 1) (t 2)) (cond (nil 1)) (cond (t 1 2)))", "2\nnil\n1\n"},
    {"select_by_equal", "(print (select \"b\" (\"a\" 1) (\"b\" 2 3) (\"b\" 4)) (select 9 (1 1)))", "3\nnil\n"},
    // The four if rewritings, and quoted forms are rewritten too.
    {"if_not", "(print '(if (not a) b c))", "(if a c b)\n"},
    {"if_not_no_else", "(print '(if (not a) b))", "(if a nil b)\n"},
    {"if_1progn", "(print '(if a (progn b c)))", "(if-1progn a (b c) nil)\n"},
    {"if_12progn", "(print '(if a (progn b) (progn c)))", "(if-12progn a (b) (c))\n"},
    {"if_2progn", "(print '(if a b (progn c)))", "(if-2progn a b (c))\n"},
    {"if_plain", "(print '(if a b c))", "(if a b c)\n"},
    {"if_forms_run", "(print (if nil 1 (progn 2 3)) (if 1 (progn 4 5)) (if (not nil) 6 7) (if nil 1))",
     "3\n5\n6\nnil\n"},
    // setf stores into an existing number cell: every holder sees it.
    {"shared_number_cell", "(perm-space) (setf n 1) (setf m n) (setf n 5) (print m)", "5\n"},
    {"setf_places",
     "(perm-space) (setf l (list 1 2)) (setf (car l) 9) (setf (cdr l) 'z) (print l)"
     " (setf a (make-array 2)) (define (aref a 1) 3) (print (aref a 1))",
     "(9 . z)\n3\n"},
    // mapcar hands its elements to the function as argument forms.
    {"mapcar_evaluates_elements", "(perm-space) (setf v 10) (defun f (a b) (+ a b)) (print (mapcar 'f '(1 v) '(10 20 30)))",
     "(11 30)\n"},
    {"mapcar_stops_at_nil", "(print (mapcar 'car nil))", "nil\n"},
    // enum, backquote and comma, eval, funcall, function.
    {"enum", "(enum 'a 'b '('c 10) 'd) (print a b c d)", "0\n1\n10\n11\n"},
    {"backquote", "(perm-space) (setf x 2) (print `(a ,x (b ,(+ x 1)) . ,(list 9)))", "(a 2 (b 3) 9)\n"},
    {"backquote_atom", "(print `a `nil)", "a\nnil\n"},
    {"eval_funcall_function", "(print (eval '(+ 1 2)) (funcall '+ 1 2) (quote (a b)))", "3\n3\n(a b)\n"},
    {"function_cells", "(print #'car (function 'car))", "err... function?\nerr... function?\n"},
    // Fixed point and the tables.
    {"sines", "(print (sin 30) (sin -90) (cos 0) (sin 0) (sin 390))", "0.5\n-0.999985\n1\n0\n0.5\n"},
    {"fixed_product", "(print (* (sin 90) 2) (* 2 (sin 90)) (* (sin 30) (sin 30)))", "2\n2\n0.25\n"},
    {"atan2", "(print (atan2 1 1) (atan2 1 -1) (atan2 -1 -1) (atan2 -1 1) (atan2 0 -5) (atan2 0 0) (atan2 -1000 1))",
     "45\n135\n225\n315\n180\n180\n270\n"},
    {"atan2_axes", "(print (atan2 0 3) (atan2 4 0) (atan2 -4 0) (atan2 1 100000) (atan2 3 5))", "0\n90\n270\n0\n31\n"},
    // Integer arithmetic wraps at 32 bits.
    {"arithmetic", "(print (- 5) (- 10 3 2) (+) (*) (/ 7 2) (/ -7 2) (mod -7 2) (abs -3) (min 2 1) (max 2 1))",
     "5\n5\n0\n1\n3\n-3\n-1\n3\n1\n2\n"},
    {"wrapping", "(print (+ 2147483647 1) (* 65536 65536) (- -2147483648 1) (abs -2147483648))",
     "-2147483648\n0\n2147483647\n-2147483648\n"},
    {"number_tokens", "(print 3x -7 4294967297 '- '-x)", "3\n-7\n1\n-\n-x\n"},
    {"bits", "(print (bit-and 12 10) (bit-or 12 10) (bit-xor 12 10))", "8\n14\n6\n"},
    {"comparisons", "(print (> 2 1) (< 2 1) (>= 2 2) (<= 3 2) (eq0 0) (eq0 (sin 0)))", "T\nnil\nT\nnil\nT\nnil\n"},
    // Strings, characters and the reader's escapes and comments.
    {"string_escapes", "(print (length \"a\"\"b\") (length \"a\\nb\") (length \"a\\\"b\") (char-code (elt \"a\\tb\" 1)))",
     "3\n3\n3\n9\n"},
    {"characters", "(print (char-code #\\space) (char-code #\\newline) (char-code #\\x) (char-code #\\() (char-code #\\abc))",
     "32\n10\n120\n40\n97\n"},
    {"comments", "/* a /* nested */ comment */ (print 5) ; line comment\n(print 7)", "5\n7\n"},
    {"string_functions",
     "(perm-space) (setf s \"abcd\") (print (substr 1 2 s) (substr 2 2 s) (length s) (search \"cd\" s) (search \"x\" s)"
     " (search \"\" s) (digstr 7 3) (digstr 1234 2) (digstr 0 3) (num2str -12) (symbol-name 'abc))",
     "\"bc\"\n\"c\"\n4\n2\nnil\n0\n\"007\"\n\"1234\"\n\"000\"\n\"-12\"\n\"abc\"\n"},
    {"concatenate", "(print (concatenate 'string \"abcd\" (list #\\e) nil) (concatenate 'string))", "\"abcde\"\n\"\"\n"},
    {"char_codes", "(print (char-code #\\A) (char-code \"A\") (char-code (code-char 65)) (char-code \"\\xff\"))",
     "65\n65\n65\n120\n"},
    {"elt_sign_extends", "(print (char-code (elt (concatenate 'string (list (code-char 200))) 0)))", "65480\n"},
    // Predicates, equality and lists.
    {"predicates",
     "(print (atom 'a) (atom nil) (listp nil) (symbolp nil) (numberp (sin 0)) (null nil) (not 1) (symbolp 'a))",
     "T\nnil\nT\nnil\nT\nT\nnil\nT\n"},
    {"eq_equal", "(print (eq 3 3) (eq \"a\" \"a\") (equal \"a\" \"a\") (equal '(1 (2)) '(1 (2))) (eq nil nil) (eq #\\a #\\a))",
     "T\nnil\nT\nT\nT\nT\n"},
    {"list_functions",
     "(print (nth 0 '(a b)) (nth 5 '(a b)) (assoc 2 '((1 . a) (2 . b))) (pairlis '(a b) '(1 2)) (acons 1 2)"
     " (cons 1 nil) (list) (length '(1 2)) (car 5) (cdr '(1)))",
     "a\nnil\n(2 . b)\n((a . 1) (b . 2))\n(1 . 2)\n(1)\nnil\n2\nnil\nnil\n"},
    {"nth_family", "(perm-space) (setf l '(1 2 3 4 5 6 7 8 9 10 11)) (print (first l) (fifth l) (tenth l) (third '(1)))",
     "1\n5\n10\nnil\n"},
    {"nconc", "(perm-space) (setf a (list 1 2)) (print (nconc nil a (list 3) nil (list 4)) a)", "(1 2 3 4)\n(1 2 3 4)\n"},
    {"dotted_lists", "(print '(a . b) '(a b . c) () 'NIL t 'T)", "(a . b)\n(a b . c)\nnil\nNIL\nT\nT\n"},
    // Arrays.
    {"arrays", "(perm-space) (setf a (make-array 3 :initial-contents '(1 2 3))) (print (aref a 2) (aref (make-array 2 :initial-element 5) 1))",
     "3\n5\n"},
    {"array_containing_itself", "(perm-space) (setf a (make-array 1)) (setf (aref a 0) a) (gc) (print (eq (aref a 0) a))",
     "T\n"},
    // Symbols.
    {"keywords_evaluate_to_themselves", "(print :key (eq :key ':key))", ":key\nT\n"},
    {"case_sensitive", "(perm-space) (setf abc 1) (setf ABC 2) (print abc ABC)", "1\n2\n"},
    {"platform", "(print platform)", "WINDOWS\n"},
    // Misc system functions.
    {"memory_functions", "(print (perm-space) (tmp-space) (gc) (symbol-list) (preport x))", "T\nT\nnil\nnil\nnil\n"},
    {"write_profile", "(write_profile 1)", "Undefined system function number 62\n"},
    {"resize_perm", "(resize-perm 4000000)", "doesn't work yet!\n"},
    {"resize_tmp_not_empty", "(resize-tmp 4000000)", "Lisp :tmp not empty, cannot resize\n"},
    {"untrace_without_trace", "(print (untrace))", "nil\n"},
    {"seq", "(print (seq 5 1) (seq 1 5) (seq 3 3))", "(5 4 3 2 1)\n(1 2 3 4 5)\n(3)\n"},
    {"random_negative", "(perm-space) (setf r (random -5)) (print (and (>= r 0) (< r 5)))", "T\n"},
};

// Needs no set-up of its own: the fixture exists only to carry one row of the table to the test
// body through GetParam.
class Conformance : public testing::TestWithParam<Case> {};

// Both checks are EXPECT, so a failing script reports its exit code together with its output. That
// helps when a script dies halfway, because the output then shows how far it came.
TEST_P(Conformance, PrintsExactly) {
    ScriptRun run = RunScript(GetParam().script);
    // -1 stands for a script that ran off its end. The error tests expect 1 after a fatal error
    // and 0 after (quit), so a row that stops early fails here even if its output happens to
    // match. The error text is added to the message to tell why.
    EXPECT_EQ(run.exitCode, -1) << run.error;
    // The comparison is of the whole text, not a search in it: an additional line, a missing
    // newline or `T` in place of `t` fails the row.
    EXPECT_EQ(run.out, GetParam().printed);
}

// Names each test after its row, as in Script/Conformance.PrintsExactly/let_sequential, instead of
// by its index. A single case can then be picked with a filter, and inserting a row does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Script, Conformance, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvr::test
