// NONLN: the parameter checks, the option summary and the partition of the work arrays of the
// bounded least-squares solver (its reports: nonln_report.cpp).
#include "flash/multiphase/nonln.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "flash/flash_print.hpp"
#include "flash/multiphase/nonln_internal.hpp"

namespace multiphase {

using flash::writef;

namespace {

using nonln_internal::LeastSquaresRun;
using nonln_internal::PrintFlags;

// Check 1: whether the print option is one of 0-2, 10-12, 20-22, 30-32, these plus 100, or
// any value of 0 or below.
bool validPrint(std::int32_t p) {
  // Zero and negative values need no digit check, because they all mean a silent run.
  if (p <= 0) return true;
  if (p >= 200) return false;
  // Taking off the hundreds digit lets the two tests below serve both ranges: 132 becomes 32 and
  // passes, 140 becomes 40 and fails, and 113 becomes 13 and fails on its last digit.
  if (p >= 100) p -= 100;
  if (p >= 40) return false;
  return p % 10 <= 2;
}

// Splits the print option into its decimal digits, one group of flags for each. It does not check
// the range itself, so NONLN hands it 0 in place of an option that validPrint refuses.
PrintFlags decode(std::int32_t p) {
  PrintFlags f;
  // The default flags have silent set and all the others clear, which is what an option of 0 or
  // below asks for.
  if (p <= 0) return f;
  f.silent = false;
  // For example, 121 gives h = 1, t = 2 and u = 1: the summary, the iteration lines with the inner
  // ones, and the final report, but no table and no matrix.
  const std::int32_t h = p / 100, t = (p / 10) % 10, u = p % 10;
  f.summary = h == 1;
  f.lines = t == 1 || t == 2;
  f.inner = t == 2;
  f.table = t == 3;
  f.final = u >= 1;
  f.matrix = u == 2;
  return f;
}

void summary(std::int32_t unit, std::int32_t m, std::int32_t n, std::int32_t option,
             std::int32_t digits, std::int32_t limit, std::int32_t print, std::int32_t liwork,
             std::int32_t lrwork) {
  // The empty string printed with %10s indents each row by ten blanks.
  const auto line = [&](const char* label, std::int32_t v) {
    writef(unit, "%10s%s%8d", "", label, v);
  };
  line("NUMBER OF EQUATIONS  . . . . . . . .", m);
  line("NUMBER OF VARIABLES  . . . . . . . .", n);
  line("PARTIAL DERIVATIVES OPTION . . . . .", option);
  line("REQUIRED NUMBER OF ACCURATE DIGITS .", digits);
  line("MAXIMUM NUMBER OF ITERATIONS . . . .", limit);
  line("PRINT OPTION . . . . . . . . . . . .", print);
  line("OUTPUT DEVICE OR FILE NUMBER . . . .", unit);
  line("LENGTH OF INTEGER WORK SPACE ARRAY .", liwork);
  line("MINIMUM LENGTH FOR THIS CASE . . . .", integerWorkNeeded(n));
  line("LENGTH OF REAL WORK SPACE ARRAY  . .", lrwork);
  line("MINIMUM LENGTH FOR THIS CASE . . . .", realWorkNeeded(m, n));
  for (int i = 0; i < 5; ++i) writef(unit, " ");
}

// Prints the start point between its bounds. The step column appears only when the caller supplies
// the differentiation steps, since STEPS holds input values in that case alone.
void variables(std::int32_t unit, bool givenSteps, std::span<const double> xl,
               std::span<const double> x, std::span<const double> xu,
               std::span<const double> steps) {
  writef(unit, " VARIABLES :");
  writef(unit, " ");
  if (givenSteps) {
    writef(unit,
           "  NO      LOWER BOUND       STARTING VALUE      UPPER BOUND      STEP FOR "
           "NUM.DIF.");
  } else {
    writef(unit, "  NO      LOWER BOUND       STARTING VALUE      UPPER BOUND");
  }
  writef(unit, " ");
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (givenSteps) {
      writef(unit, "%4zu%19.9E%19.9E%19.9E%19.9E", i + 1, xl[i], x[i], xu[i], steps[i]);
    } else {
      writef(unit, "%4zu%19.9E%19.9E%19.9E", i + 1, xl[i], x[i], xu[i]);
    }
  }
  for (int i = 0; i < 4; ++i) writef(unit, " ");
}

}  // namespace

// Runs in three stages: check the parameters, print what the option asks for, then cut the two
// work arrays into named parts and pass them to NONLNI. Printing comes before the error return so
// that a refused call can still show its summary.
void NONLN(std::int32_t m, std::int32_t n, std::span<const double> xl, std::span<const double> xu,
           std::int32_t option, ResidualRoutine func, std::int32_t digits, std::int32_t print,
           std::int32_t unit, std::int32_t& limit, std::span<double> x, std::span<double> f,
           double& s, std::span<std::int32_t> iwork, std::int32_t liwork, std::span<double> rwork,
           std::int32_t lrwork, std::int32_t& code) {
  // The parameter checks, in order; the first failure ends the call with code 1.
  enum class Failed { None, Print, Equations, Variables, Option, IntegerWork, RealWork };
  Failed failed = Failed::None;
  // The needed lengths are worked out only from counts of at least 1. The zeros used otherwise are
  // never compared, because the tests on m and n come earlier in the chain below.
  const std::int32_t needI = n >= 1 ? integerWorkNeeded(n) : 0;
  const std::int32_t needR = n >= 1 && m >= 1 ? realWorkNeeded(m, n) : 0;
  if (!validPrint(print)) {
    failed = Failed::Print;
  } else if (m < 1) {
    failed = Failed::Equations;
  } else if (n < 1) {
    failed = Failed::Variables;
  } else if (option < 0 || option > 3) {
    // This range check is what allows the cast to DerivativeOption further down.
    failed = Failed::Option;
  } else if (liwork < needI || iwork.size() < static_cast<std::size_t>(needI)) {
    // Both the length the caller states and the real size of the span must suffice, since the
    // partition below takes its parts from the span.
    failed = Failed::IntegerWork;
  } else if (lrwork < needR || rwork.size() < static_cast<std::size_t>(needR) ||
             xl.size() < static_cast<std::size_t>(n) || xu.size() < static_cast<std::size_t>(n) ||
             x.size() < static_cast<std::size_t>(n) || f.size() < static_cast<std::size_t>(m)) {
    failed = Failed::RealWork;
  }

  // Taken from the raw option, not from the decoded flags: a refused positive option such as 45
  // decodes as silent, yet its error text must still be printed.
  const bool talk = print > 0;
  const PrintFlags flags = decode(validPrint(print) ? print : 0);
  if (talk && !flags.table) {
    writef(unit, " ");
    writef(unit, " ");
    writef(unit, "%10sSUBROUTINE  NONLN", "");
  }
  if (talk && failed != Failed::Print && flags.summary) {
    summary(unit, m, n, option, digits, limit, print, liwork, lrwork);
    // The checks run in order, so these three outcomes mean that m, n and option have already
    // passed.
    if (failed == Failed::None || failed == Failed::IntegerWork || failed == Failed::RealWork) {
      variables(unit, option == 1, xl.first(static_cast<std::size_t>(n)),
                x.first(static_cast<std::size_t>(n)), xu.first(static_cast<std::size_t>(n)),
                rwork.first(std::min(rwork.size(), static_cast<std::size_t>(n))));
    }
  }
  if (failed != Failed::None) {
    code = static_cast<std::int32_t>(LeastSquaresCode::ParameterError);
    // On return limit holds the number of iterations performed, and none has been at this point.
    // The outputs x, f and s are left as they were.
    limit = 0;
    if (!talk) return;
    writef(unit, " ABNORMAL TERMINATION WITH CODE%4d  AFTER%4d  ITERATIONS.", 1, 0);
    switch (failed) {
      case Failed::Print:
        writef(unit, " ERROR IN PARAMETER LIST : PRINT OPTION EQUALS%6d", print);
        break;
      case Failed::Equations:
        writef(unit, " ERROR IN PARAMETER LIST : NUMBER OF EQUATIONS EQUALS%6d", m);
        break;
      case Failed::Variables:
        writef(unit, " ERROR IN PARAMETER LIST : NUMBER OF VARIABLES EQUALS%6d", n);
        break;
      case Failed::Option:
        writef(unit, " ERROR IN PARAMETER LIST : PARTIAL DERIVATIVES OPTION EQUALS%6d", option);
        break;
      case Failed::IntegerWork:
        writef(unit, " ERROR IN PARAMETER LIST : LENGTH OF INTEGER WORK SPACE ARRAY EQUALS%6d",
               liwork);
        writef(unit, "%27sREQUIRED MINIMUM LENGTH FOR THIS CASE IS %6d", "", needI);
        break;
      case Failed::RealWork:
        writef(unit, " ERROR IN PARAMETER LIST : LENGTH OF REAL WORK SPACE ARRAY EQUALS  %6d",
               lrwork);
        writef(unit, "%27sREQUIRED MINIMUM LENGTH FOR THIS CASE IS%6d", "", needR);
        break;
      case Failed::None:
        break;
    }
    writef(unit, " ");
    return;
  }

  // The partition of the work arrays.
  const std::size_t un = static_cast<std::size_t>(n), um = static_cast<std::size_t>(m);
  // The spans in RUN refer to the caller's own storage, so what the iteration writes to x and f
  // needs no copying back.
  LeastSquaresRun run;
  run.m = m;
  run.n = n;
  run.xl = xl.first(un);
  run.xu = xu.first(un);
  run.option = static_cast<DerivativeOption>(option);
  run.func = func;
  run.digits = digits;
  run.print = print;
  run.unit = unit;
  run.limit = limit;
  run.x = x.first(un);
  run.f = f.first(um);
  run.flags = flags;
  std::size_t at = 0;
  // Hands out consecutive parts that do not overlap. The sizes taken below must add up to
  // realWorkNeeded(m, n), so a new or resized part needs that formula changed too. With m = 3 and
  // n = 2 they are 18 for the nine vectors, then 6, 10, 3 and 5, which makes 42 by either route.
  const auto take = [&](std::size_t count) {
    const std::span<double> part = rwork.subspan(at, count);
    at += count;
    return part;
  };
  // This part must be taken first: under option 1 the caller passes its steps in the first n
  // places of rwork.
  run.steps = take(un);
  run.xold = take(un);
  run.h = take(un);
  run.full = take(un);
  run.g = take(un);
  run.tlo = take(un);
  run.tup = take(un);
  run.d = take(un);
  run.saved = take(un);
  run.jac = take(um * un);
  run.aug = take((um + un) * un);
  // Only the upper triangle is stored, packed: 6 numbers instead of 9 for n = 3.
  run.tri = take(un * (un + 1) / 2);
  run.rhs = take(um + un);
  run.list = iwork.subspan(0, un);
  run.state = iwork.subspan(un, un);
  run.constant = iwork.subspan(2 * un, un);

  nonln_internal::NONLNI(run);
  // The scalars were copied into RUN, so these results have to be copied out; limit changes here
  // from the allowed number of iterations to the number performed.
  limit = run.iterations;
  s = run.s;
  code = run.code;
}

}  // namespace multiphase
