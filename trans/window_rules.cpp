/*
 * Works out the named lengths, per-step speeds and step counts of window rules; MakeWindow applies
 * a rule to one picture, giving each axis its own side with the shared step count and band.
 */
#include "trans/window_rules.h"

#include "trans/geometry.h"

namespace lf {

int64_t Zero(const Along&) { return 0; }
int64_t Side(const Along& a) { return a.side; }
int64_t TwoSides(const Along& a) { return 2 * int64_t{a.side}; }
int64_t Half(const Along& a) { return a.side / 2; }
int64_t Strip(const Along& a) { return CeilToInt(a.l() / a.n()); }
int64_t HalfStrip(const Along& a) { return CeilToInt(a.l() / a.n() / 2); }
int64_t Tenth(const Along& a) { return CeilToInt(a.l() / 10); }
// Products are taken in 64 bits before the division, so ends round down; L = 800, k = 3 gives 160
// to 240.
int64_t BandStart(const Along& a) { return int64_t{a.side} * (a.band - 1) / 10; }
int64_t BandEnd(const Along& a) { return int64_t{a.side} * a.band / 10; }
int64_t BandStartFromFar(const Along& a) { return int64_t{a.side} * (10 - a.band) / 10; }
int64_t BandEndFromFar(const Along& a) { return int64_t{a.side} * (11 - a.band) / 10; }

// L = 100: band 1 gives 100, band 2 gives 200 - 75 = 125.
int64_t SideAndQuarterOnPerBand(const Along& a) {
  return RoundHalfEven(a.l() * a.band - 0.75 * a.l() * (a.band - 1));
}

// Divides by part before n; L = 800, kHalfBack, n = 40 gives -400 / 40 = -10 pixels a step.
double Speed(Move move, const Along& a) { return move.sign * (a.l() / move.part) / a.n(); }

int64_t Steps(int32_t n, int32_t) { return n; }
int64_t StepsAndOne(int32_t n, int32_t) { return int64_t{n} + 1; }

FoldWindow MakeWindow(const WindowRule& rule, int32_t w, int32_t h, int32_t n, int32_t k) {
  const Along x{w, n, k}, y{h, n, k};
  return FoldWindow{static_cast<double>(rule.x.start(x)),
                    static_cast<double>(rule.y.start(y)),
                    static_cast<double>(rule.x.size(x)),
                    static_cast<double>(rule.y.size(y)),
                    Speed(rule.x.move, x),
                    Speed(rule.y.move, y),
                    StepCount(rule.steps(n, k))};
}

}  // namespace lf
