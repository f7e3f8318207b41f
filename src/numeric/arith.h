// Extended-precision arithmetic with the floating-point fault rule.
//
// Every named quantity of the computation is an IEEE double. Within one
// formula the intermediates are carried in x87 extended precision (64-bit
// significand, round to nearest) and rounded to double when the quantity is
// stored. `Ext` is that intermediate: arithmetic on it stays extended, and the
// only way back to a double is storing it, which rounds and then runs the
// arithmetic check. A double joins a formula only through an Ext (the
// constructor is explicit; Ext op double is extended), so a formula over
// stored doubles that is not carried in extended precision does not compile:
//
//     const double zs = store(rhoS * sin(ds) + rhoC * cos(hs) * cos(ds), pc::name);
//
// Values stored together are checked once, through a StoreGroup that holds
// each of them until its check.
//
// Fault rule. Invalid operation, division by zero and overflow are faults;
// underflow, denormal operands and inexact results are not. The first fault
// of a run fills a pending slot with its error number and later faults change
// nothing until the slot is emptied:
//   - a division whose divisor is zero (x/0 and 0/0): 11;
//   - overflow: 6; an integer conversion out of range: 6;
//   - any other invalid operation: 5.
// The hardware's sticky status flags record overflow and invalid operations
// for free; division faults are told apart eagerly by a zero test in the
// division (one compare on the normal path), and that slow path first files
// any flag already raised, so the first fault still wins. The check is one
// read of the x87 status word when nothing went wrong (the group check
// after a file group or an entry reads both units' flags).
//
// The pending slot is thread-local: it is the software half of the
// floating-point status, and like the status flags it belongs to the thread
// that computes. Comparisons need no check of their own here: their operands
// are stored doubles that have already passed one.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "numeric/fatal_error.h"
#include "numeric/program_counters.h"

namespace tr {

struct Ext {
    long double v;
    constexpr explicit Ext(double d) : v(d) {}  // exact: every double is an Ext
    static constexpr Ext fromLong(long double x) { Ext e(0.0); e.v = x; return e; }
};

namespace arith_detail {
void noteDivisionFault();
[[noreturn]] void raiseFault(ProgramCounter counter);
inline constexpr int faultMask = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// Read at every rounding: in the Python module, a shared object, the
// default model would look it up through __tls_get_addr each time (a call
// on every arithmetic step). One int of the static TLS block that the
// loader sets aside for modules loaded later.
extern thread_local int pendingFault __attribute__((tls_model("initial-exec")));

// The sticky fault flags of the x87 unit, which does all the arithmetic of
// Ext and the rounding to double. `anchor` is the value just stored: taking
// it as an input keeps the compiler from moving the rounding that produced
// it after the read of the flags.
inline bool x87FaultFlagsRaised(const double& anchor) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short sw;
    __asm__ volatile("fnstsw %0" : "=a"(sw) : "m"(anchor));
    return (sw & faultMask) != 0;
#else
    (void)anchor;
    return std::fetestexcept(faultMask) != 0;
#endif
}

// Keeps the compiler from moving the rounding of a stored value after the
// read of the flags that follows: the value must be in memory by then.
inline void anchor(const double& stored) { __asm__ volatile("" : : "m"(stored)); }

// The sticky fault flags of both units (SSE too, where library code such
// as a number conversion may raise them).
inline bool faultFlagsRaised() { return std::fetestexcept(faultMask) != 0; }
}  // namespace arith_detail

inline Ext operator+(Ext a, Ext b) { return Ext::fromLong(a.v + b.v); }
inline Ext operator-(Ext a, Ext b) { return Ext::fromLong(a.v - b.v); }
inline Ext operator*(Ext a, Ext b) { return Ext::fromLong(a.v * b.v); }
inline Ext operator-(Ext a) { return Ext::fromLong(-a.v); }
inline Ext operator/(Ext a, Ext b) {
    if (b.v == 0.0L) [[unlikely]] arith_detail::noteDivisionFault();
    return Ext::fromLong(a.v / b.v);
}
// A double operand joins the extended formula exactly.
inline Ext operator+(Ext a, double b) { return a + Ext(b); }
inline Ext operator+(double a, Ext b) { return Ext(a) + b; }
inline Ext operator-(Ext a, double b) { return a - Ext(b); }
inline Ext operator-(double a, Ext b) { return Ext(a) - b; }
inline Ext operator*(Ext a, double b) { return a * Ext(b); }
inline Ext operator*(double a, Ext b) { return Ext(a) * b; }
inline Ext operator/(Ext a, double b) { return a / Ext(b); }
inline Ext operator/(double a, Ext b) { return Ext(a) / b; }
inline bool operator<(Ext a, Ext b) { return a.v < b.v; }
inline bool operator>(Ext a, Ext b) { return a.v > b.v; }
inline bool operator<=(Ext a, Ext b) { return a.v <= b.v; }
inline bool operator>=(Ext a, Ext b) { return a.v >= b.v; }
inline bool operator==(Ext a, Ext b) { return a.v == b.v; }

// Functions in extended precision; angles in radians, principal values.
//
// Sine, cosine, tangent and arctangent use the x87 instructions directly
// (for the first three with arguments below 2^62 in magnitude: every angle
// of the computation): the library's software versions cost several times
// as much. An infinity or NaN stays with the instructions too, so that the
// invalid operation is raised where the check looks. A finite argument of
// 2^63 or more is a value too large to reduce: an invalid operation (5),
// and the result is NaN. Between 2^62 and 2^63 the library reduces it.
namespace arith_detail {
inline constexpr long double x87TrigLimit = 0x1p62L;
inline constexpr long double reducibleLimit = 0x1p63L;
// Past the x87 range: the library's value, or for an argument too large to
// reduce the invalid operation. Infinities and NaN never come here.
long double trigBeyondX87(long double a, long double (*f)(long double));
}
inline Ext sin(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    if (!(fabsl(a.v) >= arith_detail::x87TrigLimit)) {
        long double r;
        __asm__("fsin" : "=t"(r) : "0"(a.v));
        return Ext::fromLong(r);
    }
#endif
    return Ext::fromLong(arith_detail::trigBeyondX87(a.v, sinl));
}
inline Ext cos(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    if (!(fabsl(a.v) >= arith_detail::x87TrigLimit)) {
        long double r;
        __asm__("fcos" : "=t"(r) : "0"(a.v));
        return Ext::fromLong(r);
    }
#endif
    return Ext::fromLong(arith_detail::trigBeyondX87(a.v, cosl));
}
struct SinCos {
    Ext sin, cos;
};
// Both at once, exactly the values of sin(a) and cos(a).
inline SinCos sinCos(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    if (!(fabsl(a.v) >= arith_detail::x87TrigLimit)) {
        long double s, c;
        __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(a.v));
        return {Ext::fromLong(s), Ext::fromLong(c)};
    }
#endif
    return {sin(a), cos(a)};
}
inline Ext tan(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    if (!(fabsl(a.v) >= arith_detail::x87TrigLimit)) {
        long double r, one;
        __asm__("fptan" : "=t"(one), "=u"(r) : "0"(a.v));
        (void)one;
        return Ext::fromLong(r);
    }
#endif
    return Ext::fromLong(arith_detail::trigBeyondX87(a.v, tanl));
}
inline Ext atan(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(1.0L), "u"(a.v) : "st(1)");
    return Ext::fromLong(r);
#else
    return Ext::fromLong(atanl(a.v));
#endif
}
// The arctangent of y/x in the quadrant of (x, y), radians, -pi..pi; 0 for
// (0, 0): the same x87 instruction as atan, given both operands.
inline Ext atan2(Ext y, Ext x) {
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x.v), "u"(y.v) : "st(1)");
    return Ext::fromLong(r);
#else
    return Ext::fromLong(atan2l(y.v, x.v));
#endif
}
// The x87 square root itself: sqrt(<0) raises the invalid operation (5) in
// the unit whose flags the check reads (the library's error path would
// raise it in the other one).
inline Ext sqrt(Ext a) {
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fsqrt" : "=t"(r) : "0"(a.v));
    return Ext::fromLong(r);
#else
    return Ext::fromLong(sqrtl(a.v));
#endif
}
inline Ext floor(Ext a) { return Ext::fromLong(floorl(a.v)); }
inline Ext abs(Ext a) { return Ext::fromLong(fabsl(a.v)); }

// Rounds to double (a value beyond the largest double overflows here) and
// runs the arithmetic check with the step's counter.
inline double store(Ext value, ProgramCounter counter) {
    const double d = static_cast<double>(value.v);
    if (arith_detail::pendingFault != 0 || arith_detail::x87FaultFlagsRaised(d)) [[unlikely]]
        arith_detail::raiseFault(counter);
    return d;
}

// Values stored together and checked once, with the group's counter. Each
// store rounds to double and holds the rounded value in memory, so that no
// rounding of the group can be moved after the check's read of the flags,
// and none can be left out of it. A fault in the group keeps its number
// (the first fault wins) and ends the run at the check.
//
//     StoreGroup g(pc::name);
//     const double a = g.store(x * y);
//     const double b = g.store(Ext(a) / z);
//     g.checkArithmetic();
//
// Every value is Ext arithmetic, whose faults only the x87 unit records, so
// the check reads the x87 status word alone.
class StoreGroup {
public:
    explicit StoreGroup(ProgramCounter counter) : counter_(counter) {}
    StoreGroup(const StoreGroup&) = delete;
    StoreGroup& operator=(const StoreGroup&) = delete;

    double store(Ext value) {
        const double d = static_cast<double>(value.v);
        arith_detail::anchor(d);
        return d;
    }
    void checkArithmetic() const {
        const double none = 0.0;
        if (arith_detail::pendingFault != 0 || arith_detail::x87FaultFlagsRaised(none)) [[unlikely]]
            arith_detail::raiseFault(counter_);
    }

private:
    ProgramCounter counter_;
};

// The arithmetic check on its own, after values that library code may have
// produced (a number conversion, a group of file items, a typed entry):
// throws FatalError with the pending fault's number and `counter` when a
// fault is pending or flagged in either unit, else does nothing.
inline void checkArithmetic(ProgramCounter counter) {
    if (arith_detail::pendingFault != 0 || arith_detail::faultFlagsRaised()) [[unlikely]]
        arith_detail::raiseFault(counter);
}

// Conversion to a 32-bit integer; out of range (or NaN) is a fault, 6.
int toInt32(Ext value);

// Records a fault as the floating-point unit would (used where a library
// reports overflow by its return value rather than by the flags).
void noteOverflow();

// Empties the pending slot and, when a fault was pending or flagged, clears
// the status flags; returns the number of the fault that was pending (0 for
// none). The error report calls it: a
// pending fault takes precedence over the error its caller detected.
int takePendingFault();

// Start-up state: round to nearest, no fault pending.
void resetArithmetic();

}  // namespace tr
