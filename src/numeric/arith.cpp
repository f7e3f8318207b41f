#include "numeric/arith.h"

#include <climits>
#include <cmath>

namespace tr {
namespace arith_detail {

thread_local int pendingFault __attribute__((tls_model("initial-exec"))) = 0;

namespace {
// Files the fault that the raised flags show into the empty slot. When more
// than one flag is up, overflow came first (an invalid operation on the
// infinity it produced follows it, never the other way round).
void fileRaisedFlags() {
    if (pendingFault != 0) return;
    const int raised = std::fetestexcept(faultMask);
    if (raised & FE_OVERFLOW) pendingFault = err::overflow;
    else if (raised & FE_DIVBYZERO) pendingFault = err::divisionByZero;
    else if (raised & FE_INVALID) pendingFault = err::invalidOperation;
}
}  // namespace

void noteDivisionFault() {
    fileRaisedFlags();
    if (pendingFault == 0) pendingFault = err::divisionByZero;
}

void raiseFault(ProgramCounter counter) {
    fileRaisedFlags();
    const int number = pendingFault;
    pendingFault = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    throw FatalError{number, counter.number};
}

long double trigBeyondX87(long double a, long double (*f)(long double)) {
    if (fabsl(a) >= reducibleLimit) {
        fileRaisedFlags();
        if (pendingFault == 0) pendingFault = err::invalidOperation;
        return __builtin_nanl("");
    }
    return f(a);
}

}  // namespace arith_detail

int toInt32(Ext value) {
    if (!(value.v > static_cast<long double>(INT_MIN) - 1.0L &&
          value.v < static_cast<long double>(INT_MAX) + 1.0L)) {
        arith_detail::fileRaisedFlags();
        if (arith_detail::pendingFault == 0) arith_detail::pendingFault = err::overflow;
        return 0;
    }
    return static_cast<int>(value.v);
}

void noteOverflow() {
    arith_detail::fileRaisedFlags();
    if (arith_detail::pendingFault == 0) arith_detail::pendingFault = err::overflow;
}

int takePendingFault() {
    arith_detail::fileRaisedFlags();
    const int number = arith_detail::pendingFault;
    arith_detail::pendingFault = 0;
    // Clearing the flags is costly (the x87 environment is stored and
    // loaded); without a fault there is none to clear that the fault rule
    // reads.
    if (number != 0) std::feclearexcept(FE_ALL_EXCEPT);
    return number;
}

void resetArithmetic() {
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    arith_detail::pendingFault = 0;
}

}  // namespace tr
