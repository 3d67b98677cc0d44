// The reports of the bounded least-squares solver NONLN: the start's residuals, each
// iteration's line, the termination and the final values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "flash/flash_print.hpp"
#include "flash/multiphase/nonln_internal.hpp"

namespace multiphase {

using flash::writef;

namespace nonln_internal {

namespace {

void blank(std::int32_t unit, int lines) {
  for (int i = 0; i < lines; ++i) writef(unit, " ");
}

}  // namespace

// The table layout replaces this report, so nothing is written when that flag is set.
// CONVERGENCETEXT matters only for codes 0 and -1, which several different end tests can produce.
void writeTermination(const LeastSquaresRun& run, std::int32_t convergenceText) {
  if (run.flags.silent || run.flags.table) return;
  const std::int32_t u = run.unit;
  blank(u, 2);
  // Codes of zero and below are the converged endings: 0 and -2 with all variables free, -1 and -3
  // with at least one on a bound. A run that stops at its iteration limit, even a limit of zero,
  // has code 4 and prints as abnormal.
  if (run.code <= 0) {
    writef(u, " NORMAL TERMINATION WITH CODE%4d  AFTER%4d  ITERATIONS.", run.code, run.iterations);
  } else {
    writef(u, " ABNORMAL TERMINATION WITH CODE%4d  AFTER%4d  ITERATIONS.", run.code,
           run.iterations);
  }
  switch (run.code) {
    case -1:
    case 0:
      if (convergenceText == kAccuracyText) {
        writef(u, " CONVERGENCE.  REQUIRED ACCURACY ACHIEVED.");
      } else if (convergenceText == kSignificanceText) {
        writef(u, " CONVERGENCE.  NO SIGNIFICANT CHANGE OF THE SUM OF SQUARES.");
      } else {
        // Reached when the inner search itself ended with 0 or -1, because the decrease predicted
        // at MU = 0 was already negligible.
        writef(u, " CONVERGENCE.  CRITERION FOR THE INNER ITERATIONS SATISFIED.");
      }
      break;
    // These two come only from the inner search, when MU reached its maximum with a negligible
    // predicted decrease, so the text needs no selector.
    case -2:
    case -3:
      writef(u, " CONVERGENCE.  CRITERION FOR THE INNER ITERATIONS SATISFIED.");
      break;
    // The solver gives up here when a single residual exceeds 1e10 in size or is not a number;
    // 1e10 squared is the 1e20 of the message.
    case 2:
      writef(u,
             " SUM OF SQUARES AT THE STARTING POINT GREATER THAN 1E20.  CHECK EQUATIONS OR "
             "CHOOSE BETTER STARTING VALUES.");
      break;
    case 3:
      writef(u, " ERROR CHECK : PROBABLY THE PARTIAL DERIVATIVES ARE NOT CORRECT.");
      break;
    case 4:
      if (run.limit > 0) {
        writef(u, " NO CONVERGENCE AFTER THE MAXIMUM NUMBER OF ITERATIONS.");
      } else if (run.limit == 0) {
        writef(u, " NO ITERATIONS PERFORMED DUE TO ZERO MAXIMUM NUMBER.");
      } else {
        writef(u, " NO ITERATIONS PERFORMED DUE TO NEGATIVE MAXIMUM NUMBER.");
      }
      break;
    case 5:
      writef(u,
             " NO NEW POINT WITH A LOWER SUM OF SQUARES COULD BE COMPUTED.  CHECK THE PARTIAL "
             "DERIVATIVES.");
      break;
    // A code set by FUNC, 10 or above, has no text of its own and gets the heading line alone.
    default:
      break;
  }
  blank(u, 1);
}

// The table flag takes precedence over the lines flag. Both layouts print as many variables as fit
// on the first line and carry the rest onto continuation lines, filling unused places with 0.0.
void writeIterationLine(const LeastSquaresRun& run, std::int32_t onBounds, double mu,
                        std::int32_t sing, std::int32_t evaluations) {
  if (run.flags.silent) return;
  const std::int32_t u = run.unit;
  const std::size_t n = static_cast<std::size_t>(run.n);
  if (run.flags.table) {
    writef(u, "%4d%7d%7d %12.5G %12.5G %12.5G%5d%5d", run.iterations, evaluations, 0, run.s,
           run.x[0], n > 1 ? run.x[1] : 0.0, onBounds, sing);
    for (std::size_t i = 2; i < n; i += 2) {
      writef(u, "%34s %12.5G %12.5G", "", run.x[i], i + 1 < n ? run.x[i + 1] : 0.0);
    }
    return;
  }
  if (!run.flags.lines) return;
  // The count is zero only for the line of the starting point, so the heading appears once per
  // run.
  if (run.iterations == 0) {
    blank(u, 2);
    writef(u, "%46s%s", "", "ACTIVE");
    writef(u,
           "  NO   ITERATION POINT%24sBOUNDARIES   SUM OF SQUARES    MU         SING"
           "     EVAL OF SSQ",
           "");
  }
  blank(u, 2);
  writef(u, "%4d %14.6E %14.6E %14.6E%6d %16.8E %10.3E%6d%8d", run.iterations, run.x[0],
         n > 1 ? run.x[1] : 0.0, n > 2 ? run.x[2] : 0.0, onBounds, run.s, mu, sing, evaluations);
  for (std::size_t i = 3; i < n; i += 3) {
    writef(u, "     %14.6E %14.6E %14.6E", run.x[i], i + 1 < n ? run.x[i + 1] : 0.0,
           i + 2 < n ? run.x[i + 2] : 0.0);
  }
}

// COUNT is 0 for the first trial of an outer iteration and grows with each new MU. DS is the
// actual change of the sum of squares from the last accepted point, THETA the change the linear
// model predicts for the shortened step; ALPHA appears under GAMMA.
void writeInnerLine(const LeastSquaresRun& run, bool first, std::int32_t count, double mu,
                    double alpha, double ds, double theta) {
  if (run.flags.silent || !run.flags.inner) return;
  if (first) {
    writef(run.unit, " MARQUARDT'S MODIFICATION");
    writef(run.unit, "  NR.          MU        GAMMA     F(X+H)-F(X)      THETA(H)");
    writef(run.unit, " %s",
           "--------------------------------------------------------------------------------");
  }
  writef(run.unit, "%5d %12.4E %12.4E %15.6E %15.6E", count, mu, alpha, ds, theta);
}

void writeFinal(const LeastSquaresRun& run) {
  if (run.flags.silent || !run.flags.final || run.code == 3) return;
  const std::int32_t u = run.unit;
  const std::size_t m = static_cast<std::size_t>(run.m), n = static_cast<std::size_t>(run.n);
  // Constancy is tested first because a variable whose bounds coincide lies within the lower
  // bound's tolerance too, and classify gives it state 1.
  const auto note = [&](std::size_t i) -> const char* {
    if (run.constant[i] != 0) return "  (VAR. KEPT CONSTANT)";
    if (run.state[i] == 1) return "  (VAR. ON LOWER BOUND)";
    if (run.state[i] == -1) return "  (VAR. ON UPPER BOUND)";
    return "";
  };
  blank(u, 2);
  // A negative limit ends the run before any derivatives are computed, so that layout has no step
  // or gradient column.
  if (run.limit >= 0) {
    writef(u, " FINAL ITERATION POINT :");
    blank(u, 1);
    writef(u, "   NO      VARIABLE            STEP              GRADIENT          EQUATION");
    for (std::size_t i = 0; i < std::max(m, n); ++i) {
      // Variables and equations share a row by number only. With m = 5 and n = 3, rows 1 to 3 show
      // both and rows 4 and 5 an equation alone.
      if (i < n && i < m) {
        if (run.constant[i] != 0) {
          writef(u, "%5zu %16.8E %16s %16s %16.8E%s", i + 1, run.x[i], "--", "--", run.f[i],
                 note(i));
        } else {
          writef(u, "%5zu %16.8E %16.8E %16.8E %16.8E%s", i + 1, run.x[i], run.full[i], run.g[i],
                 run.f[i], note(i));
        }
      } else if (i < m) {
        // The 50 blanks span the variable, step and gradient columns (three of 16 and two
        // separators), which keeps the residual under EQUATION.
        writef(u, "%5zu %50s %16.8E", i + 1, "", run.f[i]);
      } else {
        // More variables than equations can occur only when enough of them are held constant,
        // since checkBounds compares m with the free ones.
        writef(u, "%5zu %16.8E%s", i + 1, run.x[i], note(i));
      }
    }
  } else {
    writef(u, "   NO       VARIABLE        EQUATION");
    for (std::size_t i = 0; i < std::max(m, n); ++i) {
      writef(u, "%5zu %16.8E %16.8E%s", i + 1, i < n ? run.x[i] : 0.0, i < m ? run.f[i] : 0.0,
             i < n ? note(i) : "");
    }
  }
  blank(u, 1);
  writef(u, " SUM OF SQUARES AT THE FINAL POINT : %16.8E", run.s);
  if (run.flags.matrix && run.limit >= 0) {
    blank(u, 1);
    writef(u, " MATRIX OF PARTIAL DERIVATIVES AT THE FINAL ITERATION POINT :");
    for (std::size_t j = 0; j < m; ++j) {
      char line[400];
      int at = std::snprintf(line, sizeof line, "%4zu", j + 1);
      for (std::size_t i = 0; i < n && at < 380; ++i) {
        at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), " %12.4E",
                            run.jac[j + i * m]);
        // Ten entries of 13 characters after a 4-character label make 134, well inside the buffer.
        // The second condition avoids an empty continuation line when n is a multiple of ten.
        if ((i + 1) % 10 == 0 && i + 1 < n) {
          writef(u, "%s", line);
          at = std::snprintf(line, sizeof line, "    ");
        }
      }
      writef(u, "%s", line);
    }
  }
}

void writeStartResiduals(const LeastSquaresRun& run) {
  if (run.flags.silent || !run.flags.final) return;
  writef(run.unit, " COMPUTED VALUES AT THE STARTING POINT :");
  writef(run.unit, "   NO     EQUATION");
  for (std::size_t j = 0; j < static_cast<std::size_t>(run.m); ++j) {
    writef(run.unit, "%5zu %16.8E", j + 1, run.f[j]);
  }
}

// The point shown is the one FUNC was just called at. During numerical differentiation call()
// reports before the displaced variable is put back, so that variable appears with its difference
// step added.
void writeUserStop(const LeastSquaresRun& run) {
  if (run.flags.silent) return;
  writef(run.unit, " IFLAG WAS SET BY THE USER'S SUBROUTINE FUNC IN THE POINT :");
  blank(run.unit, 3);
  writef(run.unit, "   NO       VARIABLE");
  for (std::size_t i = 0; i < static_cast<std::size_t>(run.n); ++i) {
    writef(run.unit, "%5zu %16.8E", i + 1, run.x[i]);
  }
}

}  // namespace nonln_internal

}  // namespace multiphase
