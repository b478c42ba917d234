// Memory spaces, the copying collector and its roots, symbols and the
// embedding interface, and script loading with the tmp-space reset.
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "lisp/lisp.h"
#include "support/lisp_harness.h"

namespace qvr::test {
namespace {

// LispRead gets the address of this function's own copy of the pointer, so any advance it makes is
// lost and a caller gets one object per call.
LispObj ReadText(const char* text) { return LispRead(&text); }

class LispMemory : public testing::Test {
protected:
    // run stands before session because session is given its address: members are built in this
    // order and destroyed in reverse, so run outlives the session.
    ScriptRun run;
    LispSession session{&run, RunOptions{.gameFunctions = false}};
};

TEST_F(LispMemory, ExactFitDoesNotCollectOneMoreByteDoes) {
#ifdef QVR_GC_STRESS
    // The counts below hold only where an allocation that fits leaves the collector alone.
    GTEST_SKIP() << "every allocation collects in this build";
#endif
    uint32_t before = g_tmpCollections;
    // Asks for exactly the bytes that are left, so the space ends up full without a collection.
    LispAlloc(g_spaceSize[SPACE_TMP] - SpaceInUse(SPACE_TMP), SPACE_TMP);
    EXPECT_EQ(g_tmpCollections, before);
    // Leaves 4 free bytes, so the request for 8 cannot fit and has to collect once.
    SetSpaceFreePointer(g_spaceBase[SPACE_TMP] + g_spaceSize[SPACE_TMP] - 4, SPACE_TMP);
    LispAlloc(8, SPACE_TMP);
    EXPECT_EQ(g_tmpCollections, before + 1);
}

TEST_F(LispMemory, CollectionKeepsSharedCyclicAndNestedStructure) {
    // All four start as nil because their addresses are handed to the collector before they get
    // their values, and reading the text below already allocates.
    LispObj shared = kNil, other = kNil, cycle = kNil, array = kNil;
    // The guards give the collector the addresses of these locals, so it can write the new place
    // of each cell into them. Without them the variables would still point at the old copies.
    GcRefGuard g1(&shared), g2(&other), g3(&cycle), g4(&array);
    shared = ReadText("(1 \"two\" (3 #\\a) 4)");
    other = shared;
    cycle = NewCons(NewLispNumber(7), kNil);
    // A cons whose cdr is itself: a collector that did not notice cells it had already copied
    // would go round it without end.
    SetCdr(cycle, cycle);
    array = NewArrayCell(2);
    // The array holds itself and the shared list, so both the cycle and the sharing also run
    // through a cell that is not a cons.
    SetArrayElement(array, 0, array);
    SetArrayElement(array, 1, shared);
    // This copy has no guard and so keeps the old address. It serves for the comparison below and
    // must not be followed after the collection.
    LispObj oldShared = shared;
    CollectSpace(SPACE_TMP);
    // A changed address shows that the list was really moved, without which the checks that follow
    // would prove little.
    EXPECT_NE(shared, oldShared);
    EXPECT_EQ(shared, other);  // copied once
    EXPECT_TRUE(Equal(shared, ReadText("(1 \"two\" (3 #\\a) 4)")));
    EXPECT_EQ(Cdr(cycle), cycle);
    EXPECT_EQ(NumberOf(Car(cycle)), 7);
    EXPECT_EQ(ArrayElement(array, 0), array);
    EXPECT_EQ(ArrayElement(array, 1), shared);
}

TEST_F(LispMemory, OtherSpaceCellsPointingIntoTheCollectedSpaceAreUpdated) {
    // Perm cells of every kind that holds references, one of them cyclic,
    // pointing at tmp cells.
    LispObj tmpValue = kNil, list = kNil, array = kNil, function = kNil;
    GcRefGuard g0(&tmpValue), g1(&list), g2(&array), g3(&function);
    tmpValue = NewLispString("in tmp");
    // New cells now come from the perm space, while tmpValue was made before the switch and stays
    // in tmp. Each reference to it below therefore crosses from one space to the other.
    g_currentSpace = SPACE_PERM;
    list = NewCons(tmpValue, kNil);
    // The ring makes sure that the pass over the perm cells also ends on a cycle.
    SetCdr(list, list);
    array = NewArrayCell(1);
    SetArrayElement(array, 0, tmpValue);
    function = NewUserFunction(kNil, NewCons(tmpValue, kNil));
    g_currentSpace = SPACE_TMP;
    LispObj permList = list;
    CollectSpace(SPACE_TMP);
    EXPECT_EQ(list, permList);  // perm cells stay where they are
    // Each of these reads goes through a perm cell to the moved string. A reference that was not
    // rewritten would lead to the string's old place.
    EXPECT_STREQ(StringChars(Car(list)), "in tmp");
    EXPECT_STREQ(StringChars(ArrayElement(array, 0)), "in tmp");
    EXPECT_STREQ(StringChars(Car(CellWord(function, kUserBody))), "in tmp");
}

TEST_F(LispMemory, SymbolsUserStackAndRegisteredPointersAreRoots) {
    LispObj s = InternSymbol("held");
    SetSymbolValue(s, NewLispNumber(11));
    UserPush(NewLispNumber(12));
    LispObj kept = NewLispNumber(13);
    // The address of the variable is registered, not its value, so the collector can store the
    // moved cell's address in kept.
    RegisterPointer(&kept);
    CollectSpace(SPACE_TMP);
    EXPECT_EQ(NumberOf(SymbolValue(s)), 11);
    EXPECT_EQ(NumberOf(g_userStack[g_userStackCount - 1]), 12);
    EXPECT_EQ(NumberOf(kept), 13);
    // kept is a local, so its address has to leave the table before the function returns, or a
    // later collection would write into a dead stack frame.
    UnregisterPointer(&kept);
}

// Registering one address twice makes two entries, and each removal takes one: the count goes from
// before + 2 to before + 1 and then to before. The third removal finds nothing, prints its message
// and leaves the count alone.
TEST_F(LispMemory, UnregisterRemovesOneEntry) {
    LispObj x = kNil;
    uint32_t before = g_registeredPointerCount;
    RegisterPointer(&x);
    RegisterPointer(&x);
    UnregisterPointer(&x);
    EXPECT_EQ(g_registeredPointerCount, before + 1);
    UnregisterPointer(&x);
    // The capture begins after the two removals that succeed, so the text compared comes from the
    // third alone.
    testing::internal::CaptureStderr();
    UnregisterPointer(&x);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to locate ptr to unregister");
    EXPECT_EQ(g_registeredPointerCount, before);
}

TEST_F(LispMemory, ConstructorsAndAccessors) {
    EXPECT_EQ(NewLispPointer(nullptr), kNil);
    int native = 0;
    EXPECT_EQ(LispPointerValue(NewLispPointer(&native)), &native);
    // A string gives the code of its character as its number, here 65 for A.
    EXPECT_EQ(LispNumberValue(NewLispString("A")), 65);
    // -(3 << 15) is -98304, which is -1.5 in units of 65536. The result is -2, so the conversion
    // rounds down; cutting toward zero would give -1.
    EXPECT_EQ(LispNumberValue(NewLispFixed(-(3 << 15))), -2);  // -1.5
    EXPECT_EQ(LispNumberValue(NewLispChar('a')), 97);
    EXPECT_EQ(LispFixedValue(NewLispNumber(2)), 2 << 16);
    // The car of something that is not a list is nil and not an error.
    EXPECT_EQ(LispCar(NewLispNumber(1)), kNil);
    // Six characters take 11 bytes, 5 more than their number, yet the empty string takes 8 and not
    // 5, so the size of a short string does not simply follow its length.
    EXPECT_EQ(CellBytes(NewLispString("")), 8u);
    EXPECT_EQ(CellBytes(NewLispString("abcdef")), 11u);
    EXPECT_EQ(CellBytes(NewArrayCell(3)), 18u);
}

TEST_F(LispMemory, InterningAndKeywords) {
    int32_t count = g_symbolCount;
    LispObj a = InternSymbol("abc");
    EXPECT_EQ(InternSymbol("abc"), a);
    EXPECT_NE(InternSymbol("ABC"), a);
    // "abc" and "ABC" add one symbol each and the repeated "abc" adds none. The count is compared
    // before :key is interned, which would add another.
    EXPECT_EQ(g_symbolCount, count + 2);
    EXPECT_EQ(FindSymbol("nope"), kNil);
    LispObj key = InternSymbol(":key");
    // A keyword is its own value from the start, while a plain new symbol holds the undefined
    // marker.
    EXPECT_EQ(SymbolValue(key), key);
    EXPECT_EQ(SymbolValue(a), g_undefinedSymbol);
    SetSymbolNumber(a, 3);
    // The cell that holds 3 is kept here, so the second SetSymbolNumber can be seen to write 4
    // into that same cell. Whoever holds the value cell therefore sees the number change.
    LispObj cell = SymbolValue(a);
    SetSymbolNumber(a, 4);
    EXPECT_EQ(SymbolValue(a), cell);  // stored in place
    EXPECT_EQ(NumberOf(cell), 4);
}

TEST_F(LispMemory, RegistrationErrors) {
    // The current space is not yet perm, so this call stops at its first demand. The messages in
    // this test are compared letter for letter, so a change of wording in the interpreter has to
    // be made here too.
    session.Run([] { add_c_function("mine", 1, 1, 0); });
    EXPECT_EQ(run.error, "add_c_function : action requires permanant space\n");
    // Back to -1, the value of a run that has not exited, so an exit code seen later belongs to a
    // later error.
    run.exitCode = -1;
    // With the perm space current, the next two calls get past the check on the space and reach
    // the check for a name already in use.
    g_currentSpace = SPACE_PERM;
    session.Run([] { add_sys_function("car", 1, 1, 0); });
    EXPECT_EQ(run.error, "add_sys_fucntion -> symbol car already has a function\n");
    run.exitCode = -1;
    // The keyword :k got itself as its value when it was interned, so it counts as already having
    // one.
    session.Run([] { add_c_object(InternSymbol(":k"), 1); });
    EXPECT_EQ(run.error, "add_c_object -> symbol :k already has a value\n");
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(LispMemory, PoppingAnEmptyReferenceStackIsFatal) {
    // The depth is kept and put back after the call, so that references pushed before this test
    // are still counted when the session ends. Zero makes the stack look empty without popping
    // them.
    uint32_t depth = g_gcRefStackCount;
    g_gcRefStackCount = 0;
    session.Run([] { GcRefPop(); });
    g_gcRefStackCount = depth;
    EXPECT_EQ(run.error, "stack underflow\n");
}

TEST_F(LispMemory, ShutdownAndInitAgainStartFresh) {
    InternSymbol("extra");
    LispShutdown();
    // Drops the line printed when the fixture started, so the comparison sees the second start
    // alone.
    run.out.clear();
    LispInit(5120000, 5120000);
    // No game functions are registered here, which is why the last count is 0.
    EXPECT_EQ(run.out, "Lisp : 106 symbols defined, 99 system functions, 0 pre-compiled functions\n");
    EXPECT_EQ(FindSymbol("extra"), kNil);
}

TEST(LispStart, CountsTheGameFunctions) {
    ScriptRun run;
    LispSession session(&run);
    // The default options add the game's functions: 16 symbols and 14 pre-compiled functions more
    // than the 106 and 0 of a start without them.
    EXPECT_EQ(run.out, "Lisp : 122 symbols defined, 99 system functions, 14 pre-compiled functions\n");
}

// How far above the low end of the calling thread's stack, as the threads
// library gives it, the interpreter puts its native depth limit.
ptrdiff_t StackLimitAboveStackEnd() {
    ScriptRun run;
    // The session is started on the calling thread, so the limit read below was set for this
    // thread's stack.
    LispSession session(&run);
    pthread_attr_t attr;
    void* low = nullptr;
    size_t size = 0;
    // Fills attr with the running thread's real attributes, which may hold memory until they are
    // destroyed. The stack address it yields is the lowest one, so a limit inside the stack gives
    // a positive difference.
    EXPECT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    EXPECT_EQ(pthread_attr_getstack(&attr, &low, &size), 0);
    pthread_attr_destroy(&attr);
    return g_lispStackLimit - static_cast<const char*>(low);
}

// The main thread's stack is found without the threads library (which
// reads the process's memory map for it): the limit must be the same
// margin above the same end as on any other thread.
TEST(LispStart, TheDepthLimitSitsAsFarAboveTheMainStackEndAsOnAThread) {
    ptrdiff_t onMain = StackLimitAboveStackEnd();
    ptrdiff_t onThread = 0;
    // join returns after the thread has ended, so onThread is written by the time it is read.
    std::thread([&] { onThread = StackLimitAboveStackEnd(); }).join();
    // Equality alone would also hold if both limits lay at or below the end of the stack.
    EXPECT_GT(onThread, 0);
    EXPECT_EQ(onMain, onThread);
}

// --- loading

TEST(ScriptLoading, CommentsOnlyFileLoads) {
    ScriptRun run = RunScript("; nothing\n/* here */\n");
    // -1 means that the script ran to its end without an error exit.
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, "");
}

TEST(ScriptLoading, MissingFiles) {
    ScriptRun run;
    {
        LispSession session(&run);
        run.out.clear();
        EXPECT_FALSE(LoadScriptFile("no/such/file.def"));
    }
    EXPECT_EQ(run.out, "[:Unable to open script!]");
    // A missing file gives nil and prints nothing until load_warning is set; the second load then
    // adds the warning.
    run = RunScript("(print (load \"missing.lisp\")) (setf load_warning t) (load \"missing.lisp\")");
    EXPECT_EQ(run.out, "nil\nWarning : file missing.lisp does not exists\n");
}

TEST(ScriptLoading, PermValuesSurviveTheirForm) {
    WriteFile(ScriptFolder() + "/kept.lisp", "(perm-space) (setf x (list 1 2)) (tmp-space)");
    // The array form between the load and the print takes tmp bytes again, so a list left in tmp
    // could be overwritten before it is printed. x was made in perm and still prints whole.
    ScriptRun run = RunScript("(load \"kept.lisp\") (make-array 100) (print x)");
    EXPECT_EQ(run.out, "(1 2)\n");
}

TEST(ScriptLoading, NestedLoadKeepsTheOuterFormsCellsAcrossACollection) {
    // The inner form's collection moves the outer form's cons above the
    // inner form's mark (symbol values are copied first); the next inner form
    // must not reuse those bytes.
    WriteFile(ScriptFolder() + "/inner.lisp",
              "(setf b (make-array 1000)) (gc)\n(make-array 2000 :initial-element 7)\n");
    // The list (1 2) is built before the load runs, and at that time only the unfinished cons call
    // holds it. Sevens written over it would show in the printed head.
    ScriptRun run = RunScript("(print (cons (list 1 2) (load \"inner.lisp\")))");
    EXPECT_EQ(run.exitCode, -1) << run.error;
    EXPECT_EQ(run.out, "((1 2) . \"inner.lisp\")\n");
}

TEST(ScriptLoading, FileNameIsTakenAsItIs) {
    // 116 characters with spaces and quotes: a name pasted into script text would end at the first
    // inner quote, and a short fixed buffer would cut it.
    std::string name = "odd \"name\" " + std::string(100, 'x') + ".lisp";
    WriteFile(ScriptFolder() + "/" + name, "(print 1)");
    ScriptRun run;
    {
        LispSession session(&run);
        run.out.clear();
        EXPECT_TRUE(LoadScriptFile(name.c_str()));
    }
    EXPECT_EQ(run.out, "1\n");
}

TEST(ScriptLoading, TraceShowsOnlyTheOutermostLevels) {
    ScriptRun run = RunScript("(trace 1) (+ 5 6) (untrace)");
    // The lines of (+ 5 6) and its result; its arguments are deeper than 1.
    EXPECT_NE(run.out.find("TRACE : (+ 5 6)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("TRACE ==> 11\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("TRACE : 5\n"), std::string::npos) << run.out;
}

TEST(ScriptLoading, CollectionUnderHeavyAllocationKeepsLiveStructure) {
    // At even 4 bytes a turn, 300000 turns need 1200000 bytes, more than the 1048576 of the space,
    // so the loop cannot finish without collecting. The T shows that the new list still holds the
    // very same shared cell, and the a comes from going once round the perm ring back to its head.
    ScriptRun run = RunScript(
        "(perm-space) (setf keep (list 1 2 3)) (setf ring (list 'a 'b)) (setf (cdr (cdr ring)) ring) (tmp-space)"
        "(let ((l nil) (shared (list 9 9))) (do ((i 0 (setf i (+ i 1)))) ((>= i 300000) nil)"
        "  (setf l (list i shared))) (print (eq (second l) shared) keep (car (cdr (cdr ring)))))",
        RunOptions{.spaceBytes = 1 << 20});
    EXPECT_EQ(run.exitCode, -1) << run.error;
    EXPECT_EQ(run.out, "T\n(1 2 3)\na\n");
}

}  // namespace
}  // namespace qvr::test
