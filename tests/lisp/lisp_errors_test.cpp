// Every fatal error of the dialect: the text of its "ERROR" box, what is
// printed before it, and the exit code 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "lisp/lisp.h"
#include "support/lisp_harness.h"

namespace qvr::test {
namespace {

// Checks how scripts end when something goes wrong: the exact error text, the output that comes
// before it and the exit code. Most cases are rows of a table, turned into source text by Script
// and run in the harness by one parameterised test. The cases that need a second file, a folder, a
// small heap or another exit code have tests of their own, which write what they need into
// ScriptFolder before the script runs. The last test starts the runner program instead, to see
// that the same failure reaches the shell.
struct ErrorCase {
    const char* name;
    // Two values are not scripts but marks that Script replaces: a null pointer and the text
    // "NUL".
    const char* script;
    // Compared exactly, so a trailing newline counts: "User break" has none, " has no value\n" has
    // one. Texts that begin with a space continue a line already printed, for instance `zork`
    // followed by " has no value".
    const char* error;            // the ERROR box's text
    // Left out, it stays null and the output is not compared. When given, it holds the plain
    // output followed by the box as "[ERROR:", the text and "]".
    const char* printed = nullptr;  // everything printed, when it matters
};

const ErrorCase kErrors[] = {
    // Reader.
    {"end_of_program", "(print 1", "main.lisp, line 1: unexpected end of program (a list opened here is not closed)\n",
     "ERROR MESSAGE : unexpected end of program\n[ERROR:main.lisp, line 1: unexpected end of program (a list opened here is not closed)\n]"},
    {"dot_first", "(. a)", "main.lisp, line 1: token '.' not allowed here\n",
     ". a)\nPROGRAM LOCATION : \nERROR MESSAGE : token '.' not allowed here\n\n[ERROR:main.lisp, line 1: token '.' not allowed here\n]"},
    {"dotted_end", "'(a . b c)", "main.lisp, line 1: illegal end of dotted list\n",
     " c)\nPROGRAM LOCATION : \nERROR MESSAGE : illegal end of dotted list\n\n[ERROR:main.lisp, line 1: illegal end of dotted list\n]"},
    {"double_dot", "'(a . b . c)", "main.lisp, line 1: illegal end of dotted list\n"},
    {"mismatched", ")", "main.lisp, line 1: mismatched )\n",
     "\nPROGRAM LOCATION : \nERROR MESSAGE : mismatched )\n[ERROR:main.lisp, line 1: mismatched )\n]"},
    // Syntax errors name the file and the line of the fault.
    {"unclosed_inner_list", "(print 1)\n\n(define_unit (id 1)\n  (name \"a\")\n", 
     "main.lisp, line 3: unexpected end of program (a list opened here is not closed)\n"},
    {"extra_paren", "(print 1)\n(print 2))\n(print 3)", "main.lisp, line 2: mismatched )\n"},
    {"unterminated_string", "(print 1)\n(define_unit (id 1)\n (name \"a))\n(print 2)\n",
     "main.lisp, line 3: unterminated string (no closing double quote)\n"},
    {"quote_at_end", "(print 1)\n'", "main.lisp, line 2: unexpected end of program (an expression is missing)\n"},
    {"nul_byte", "NUL", "main.lisp, line 2: NUL byte in the script (a script is text)\n", "ERROR MESSAGE : NUL byte in the script\n[ERROR:main.lisp, line 2: NUL byte in the script (a script is text)\n]"},
    {"hash_notation", "#x", "Unknown #\\ notation : #x\n"},
    // Evaluator.
    {"unbound", "(print zork)", " has no value\n", "zork\n[ERROR: has no value\n]"},
    {"bad_function_name", "(5 1)", "EVAL : is not a function name (not symbol either)"},
    {"no_function", "(zork 1)", " is not a function name", "zork\n[ERROR: is not a function name]"},
    {"too_few_sys", "(cons 1)", "\nToo few parameters to function\n", "(1)\n\"cons\"\n[ERROR:\nToo few parameters to function\n]"},
    {"too_many_sys", "(car 1 2)", "\nToo many parameters to function\n"},
    {"too_few_of_range", "(if 1)", "\nToo few parameters to function\n"},
    {"too_many_of_range", "(if 1 2 3 (print 4))", "\nToo many parameters to function\n", "(1 2 3 (print 4))\n\"if\"\n[ERROR:\nToo many parameters to function\n]"},
    {"too_few_open_ended", "(-)", "\nToo few parameters to function\n"},
    {"too_few_user", "(perm-space) (defun f (x) x) (f)", "too few parameter to function\n"},
    {"too_many_user", "(perm-space) (defun f (x) x) (f 1 2)", "too many parameter to function\n"},
    {"setf_car", "(setf (car 5) 1)", "define car : evaled object is not a cons cell\n"},
    {"setf_cdr", "(setf (cdr nil) 1)", "define cdr : evaled object is not a cons cell\n"},
    {"setf_aref_not_array", "(setf (aref 5 0) 1)", "is not an array (aref)\n"},
    {"setf_aref_bounds", "(setf (aref (make-array 2) 5) 1)", "aref : value of bounds (5)\n"},
    {"setf_other_list", "(setf (foo x) 1)", "expected (aref, car, cdr, or symbol) in define\n"},
    {"setf_nil", "(setf nil 1)", "expected (aref, car, cdr, or symbol) in define\n"},
    {"setf_number", "(setf 5 1)", "define/setf only defined for symbols and arrays now..\n"},
    {"let_var", "(let ((5 1)) 1)", "should be a symbol (let)\n"},
    {"defun_name", "(defun 5 (x) x)", " is not a symbol! (DEFUN)\n"},
    {"defun_params", "(defun f 5 x)", "is not a lambda list (DEFUN)\n"},
    {"defun_param_not_symbol", "(defun f (1) x)", "is not a lambda list (DEFUN)\n"},
    {"mapcar_function", "(mapcar 5 '(1))", " is not a function\n"},
    {"mapcar_function_cell", "(mapcar #'car '((1)))", "EVAL : is not a function name (not symbol either)"},
    {"comma_outside", "(comma x)", "comma is illegal outside of backquote\n"},
    {"enum_pair", "(enum '(5 1))", "expecting (sybmol value) for enum\n"},
    {"enum_item", "(enum 5)", "expecting symbol or (symbol value) in enum\n"},
    {"for_var", "(for 5 in '(1) do 1)", "expecting for iterator to be a symbol\n"},
    {"for_in", "(for x on '(1) do 1)", "expecting in after 'for iterator'\n"},
    {"for_do", "(for x in '(1) then 1)", "expecting do after 'for iterator in list'\n"},
    {"do_var", "(do ((5 1)) (t 1))", "expecting symbol name for iteration var\n"},
    {"function_of_number", "(function 5)", "is not a symbol\n"},
    // Built-in functions.
    {"length_type", "(length 5)", "length : type not supported\n"},
    {"pairlis_lengths", "(pairlis '(a) '(1 2))", "... are not the same length (pairlis)\n"},
    {"nth_negative", "(nth -1 '(a))", "NTH: -1 is not a nonnegative fixnum and therefore not a valid index\n"},
    {"nconc_first", "(nconc 5 '(1))", "first arg should be a list\n"},
    {"divide_fixed", "(/ (sin 30) 2)", "/ only defined for numbers, cannot divide "},
    {"divide_zero", "(/ 7 0)", "/ : division by zero\n"},
    {"divide_overflow", "(/ -2147483648 -1)", "/ : division overflow\n"},
    {"mod_zero", "(mod 7 0)", "mod : division by zero\n"},
    {"mod_overflow", "(mod -2147483648 -1)", "mod : division overflow\n"},
    {"random_zero", "(random 0)", "random : division by zero\n"},
    {"concatenate_type", "(concatenate 'list \"a\")", "concat operation not supported, try 'string\n"},
    {"concatenate_element", "(concatenate 'string '(1))", " is not a character\n"},
    {"concatenate_kind", "(concatenate 'string 5)", "type not supported\n"},
    {"char_code", "(char-code 5)", " is not character type\n"},
    {"code_char", "(code-char #\\a)", " is not number type\n"},
    {"symbol_name", "(symbol-name 5)", " is not a symbol (symbol-name)\n"},
    {"elt_range", "(elt \"ab\" 2)", "elt : out of range of string\n"},
    {"schar_high", "(schar \"ab\" 9)", "SCHAR: index 9 should be less than the length of the string\n"},
    {"schar_negative", "(schar \"ab\" -1)", "SCHAR: index should not be negative\n"},
    {"substr", "(substr 0 4 \"abcd\")", "substr : bad x1 or x2 value"},
    {"array_size_zero", "(make-array 0)", "bad array size 0\n"},
    {"array_size_big", "(make-array 65536)", "bad array size 65536\n"},
    {"array_contents", "(make-array 2 :initial-contents '(1))", "(make-array) incorrect list length\n"},
    {"array_option", "(make-array 2 :other 1)", "Bad option argument to make-array\n"},
    {"aref_not_array", "(aref 5 0)", "is not an array\n"},
    {"aref_bounds", "(aref (make-array 2) 2)", "array refrence out of bounds (2)\n"},
    {"break", "(break)", "User break"},
    {"not_a_number", "(+ 1 'a)", " is not a number\n", "a\n[ERROR: is not a number\n]"},
    {"nil_not_a_number", "(+ 1 nil)", " is not a number\n"},
    {"not_a_string", "(load 5)", " is not a string\n"},
    {"resize_perm_small", "(resize-perm 1)", "resize perm : 1 is to small to hold current heap\n"},
    {"resize_perm_big", "(resize-perm 6000000)", "Only smaller resizes allowed for now.\n"},
    {"resize_tmp_small", "(resize-tmp 1)", "resize tmp : 1 is to small to hold current heap\n"},
    // Limits that end in an error instead of a crash.
    {"deep_recursion", "(perm-space) (defun f (n) (+ 1 (f n))) (f 1)", "lisp : nesting too deep, native stack exhausted\n"},
    {"deep_reader", nullptr, "lisp : nesting too deep, native stack exhausted\n"},
    {"self_load", "(load \"main.lisp\")", "load : files nested too deeply (main.lisp)\n"},
};

// Returns a std::string rather than a pointer because one script contains a NUL byte and another
// is built at run time.
std::string Script(const ErrorCase& c) {
    // This test has to come first, since making a std::string from a null pointer is undefined.
    // Each of the 200000 parentheses opens a list inside the previous one, so the reader runs out
    // of native stack long before it could complain about the unexpected end.
    if (!c.script) return std::string(200000, '(');  // deep_reader
    // The explicit length carries the text past the NUL at offset 16; without it the string would
    // end there. That byte is on the second line, which is the line the expected error names. The
    // space after `\0` also ends the octal escape, which a digit would extend.
    if (std::string(c.script) == "NUL") return std::string("(print 1)\n(print\0 2)\n", 20);
    return c.script;
}

class FatalError : public testing::TestWithParam<ErrorCase> {};

// The harness reports the exit code as a value, so a fatal error in the script does not end the
// test program and the remaining rows still run.
TEST_P(FatalError, ShowsItsTextAndEndsWithCode1) {
    const ErrorCase& c = GetParam();
    ScriptRun run = RunScript(Script(c));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, c.error);
    // The null check is needed: comparing a std::string with a null const char* would read through
    // the null pointer.
    if (c.printed) {
        EXPECT_EQ(run.out, c.printed);
    }
}

// The Script prefix makes this suite Script/FatalError, which keeps it apart from the plain TEST
// cases below that use the name FatalError without the fixture's parameter.
INSTANTIATE_TEST_SUITE_P(Script, FatalError, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A loaded file's syntax error names that file; once it has loaded, the
// errors name the loading file again.
TEST(FatalError, SyntaxErrorsNameTheFileBeingRead) {
    WriteFile(ScriptFolder() + "/inner.lisp", "(print 1)\n(print (+ 1 2)\n");
    EXPECT_EQ(RunScript("(load \"inner.lisp\")").error,
              "inner.lisp, line 2: unexpected end of program (a list opened here is not closed)\n");
    // The same file is now well formed, so the load returns and reading goes on in the main
    // script.
    WriteFile(ScriptFolder() + "/inner.lisp", "(print 1)\n");
    EXPECT_EQ(RunScript("(load \"inner.lisp\")\n\n)").error, "main.lisp, line 3: mismatched )\n");
}

TEST(FatalError, ResizeTmpLargerEndsWithCode1) {
    ScriptRun run = RunScript("(resize-tmp 6000000)");
    // The text is the whole output, with no "[ERROR:" part, unlike resize_perm_big in the table,
    // where the same words arrive in the error box. That is why this case checks the output and
    // not the error.
    EXPECT_EQ(run.out, "Only smaller resizes allowed for now.\n");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(FatalError, LoadingAFolderIsAReadError) {
    // The result is not tested, because a folder that already exists serves just as well.
    mkdir((ScriptFolder() + "/folder").c_str(), 0700);
    ScriptRun run = RunScript("(load \"folder\")");
    EXPECT_EQ(run.exitCode, 1);
    // On Linux a folder can be opened for reading and only the read itself fails, so a loader that
    // checks nothing but the opening would miss this.
    EXPECT_EQ(run.error, "Unable to read script file folder\n");
}

TEST(FatalError, QuitEndsWithCode0) {
    ScriptRun run = RunScript("(print 1) (quit) (print 2)");
    EXPECT_EQ(run.out, "1\n");
    // Code 0 sets (quit) apart from a script that simply ends, which the harness reports as -1.
    // The missing 2 in the output shows that nothing after it was evaluated.
    EXPECT_EQ(run.exitCode, 0);
}

TEST(FatalError, FullSpaceAfterACollection) {
    RunOptions small;
    // A small space fills quickly. At the 12 bytes named in the error, 65536 bytes hold at most
    // 5461 cells.
    small.spaceBytes = 64 * 1024;
    // The loop's end test is nil, so only an error can stop it. Every new cell is linked into l,
    // which keeps the entire list reachable, so a collection cannot make room. If the cells were
    // dropped instead, the loop would run forever.
    ScriptRun run = RunScript("(perm-space) (setf l nil) (do ((i 0)) (nil) (setf l (cons i l)))", small);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, "lisp : cannot malloc 12 bytes in space #0\n");
}

// The real runner, as a child process: the box on stderr, exit code 1.
TEST(FatalError, RunnerExitsWith1) {
    std::string path = ScriptFolder() + "/child.lisp";
    // The failing call stands between two prints: the output has to stop after the first, and the
    // error has to come from the middle.
    WriteFile(path, "(print 1)\n(mod 1 0)\n(print 2)\n");
    // popen captures only standard output, so stderr is merged into it; otherwise the error box
    // would be lost to the check below.
    std::string command = std::string(QVR_LISP_RUNNER) + " " + path + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    // Called only after the output has been read to its end, since closing the pipe earlier could
    // kill a child that is still writing. It waits for the child and returns a wait status, not
    // the exit code.
    int status = pclose(p);
    // An ASSERT, because WEXITSTATUS means something only for a child that exited by itself; one
    // ended by a signal has no exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Looks for the message inside the output instead of comparing it all, so the rest of what the
    // runner prints may change.
    EXPECT_NE(out.find("ERROR: mod : division by zero"), std::string::npos) << out;
    // The second print would put its 2 at the start of a line, so finding a newline followed by 2
    // would mean the script went on after the error.
    EXPECT_EQ(out.find("\n2"), std::string::npos) << out;
}

}  // namespace
}  // namespace qvr::test
