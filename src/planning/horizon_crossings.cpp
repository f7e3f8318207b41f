#include "planning/horizon_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory_resource>

#include "contact/circumstances.h"
#include "contact/relative_position.h"
#include "model/angle_factors.h"
#include "numeric/arith.h"

namespace tr {

namespace {

// Degrees: below this apparent altitude the refraction is held at its value
// there (the formula's inverse leaves its range a little further down).
constexpr double lowestRefractedSkyline = lowestMinimumAltitude;
// Half and whole turns in the units of the hour angles, radians.
constexpr double halfTurn = 180.0 * degreeFactor;
constexpr double wholeTurn = 360.0 * degreeFactor;
// A crossing is found on the Sun's track until two estimates differ by less
// than this many hours (0.1 s), at most `crossingIterations` times; one
// secant step on the Sun's ephemeris then sets it to a few milliseconds.
constexpr double crossingTolerance = 3e-5;
constexpr int crossingIterations = 40;
// The moment the Sun reaches a point's azimuth is taken within this many
// degrees of it, in at most `pointIterations` steps: the skyline there is
// then within its slope times as much of the point's altitude.
constexpr double pointTolerance = 1e-4;
constexpr int pointIterations = 6;
// Degrees of geometric altitude outside the range of the skyline's
// thresholds within which the Sun's way is followed, the edge found in at
// most `edgeIterations` steps.
// An edge is taken as soon as the Sun is found outside the range and within
// edgeReach degrees of it: a stretch or two more to follow costs less than
// the steps to come nearer.
constexpr double rangeMargin = 0.02;
constexpr double edgeReach = 1.0;
constexpr int edgeIterations = 3;
// Degrees: the Sun is led past points it is found this far from, on the
// altitude's slope, when it would come no nearer to any of them; and it
// counts as on one side of the skyline throughout a leap where its
// clearance stays beyond leapMargin (far more than the track's altitude
// departs from rising or falling throughout a piece).
constexpr double leapAhead = 0.5;
constexpr double leapMargin = 1e-3;
// Hours: a stretch the Sun takes longer over, and may cross, below
// `curvedRefraction` degrees of altitude, is followed in halves. Its ends'
// rates tell one turn of the clearance between them, but low down the
// refraction's changing slope can turn it twice (a dip and a rise below
// the skyline and a fall again); in halves no interval of this length or
// more passes unseen between two samples. Higher up the refraction's
// curvature is too small to turn it against the track's. Half an hour
// costs a site 3% of the profile's time; a quarter, 18%.
constexpr double longestStretch = 0.5;
constexpr double curvedRefraction = 10.0;

// fmod(x, 360) for 0 <= x <= 1080, in subtractions that are exact as
// fmod is (each between numbers within a factor two of each other).
double turnRemainder(double x) {
    if (x >= 720.0) x -= 720.0;
    else if (x >= 360.0) x -= 360.0;
    return x >= 360.0 ? x - 360.0 : x;
}

// remainder(x, 360) for -720 <= x <= 720, in -180..180, in subtractions
// that are exact as remainder is (each between numbers within a factor two
// of each other); at a tie (180 past a whole turn) the one of the nearer
// turn toward 0.
double halfTurnRemainder(double x) {
    const double m = std::fabs(x);
    const double r = m > 540.0 ? m - 720.0 : m > 180.0 ? m - 360.0 : m;
    return std::copysign(1.0, x) * r;
}

// The skyline's apparent altitude as a geometric one.
double skylineGeometric(double horizon) {
    if (horizon >= lowestRefractedSkyline) return geometricAltitudeOf(horizon);
    return horizon + (geometricAltitudeOf(lowestRefractedSkyline) - lowestRefractedSkyline);
}

// The inverse of skylineGeometric: the apparent altitude on the skyline's
// scale of a geometric one (`exact` as the report computes it, otherwise in
// plain arithmetic for following the Sun), and its slope.
double skylineApparent(const HorizonLine& line, double g, bool exact = true) {
    if (g >= line.lowestSkyline) return exact ? apparentAltitude(g) : plainApparentAltitude(g);
    return g - line.lowestSkyline + lowestRefractedSkyline;
}
double skylineApparentSlope(const HorizonLine& line, double g) {
    return g < line.lowestSkyline ? 1.0 : apparentAltitudeSlope(g);
}

// Where the Sun's geometric altitude alone settles its side of the
// skyline: clear above `high` and hidden at `low` or below by more than
// the few units of the last place the exact comparison may differ by.
enum class SurelySide { clear, hidden, undecided };
constexpr double surelyMargin = 1e-9;
SurelySide surelySideOf(const HorizonLine& line, double altitude) {
    if (altitude > line.high + surelyMargin) return SurelySide::clear;
    if (altitude <= line.low - surelyMargin) return SurelySide::hidden;
    return SurelySide::undecided;
}

bool usesLimb(const HorizonLine& line) { return line.minAltitude.asked == 0.0; }

double clearanceOf(const HorizonLine& line, double altitude, double horizon, bool exact) {
    if (usesLimb(line)) return skylineApparent(line, altitude - sunriseAltitude + line.zeroSkyline, exact) - horizon;
    return std::min(skylineApparent(line, altitude, exact) - horizon, altitude - line.minAltitude.geometric);
}

struct SunSample {
    double t = 0;          // hours from t0
    double altitude = 0;   // geometric, degrees
    double azimuth = 0;    // degrees
    double horizon = 0;    // the skyline's apparent altitude at the azimuth
    double clearance = 0;  // sunClearance: positive while the Sun is clear
    // The Sun's direction: the unit vector's components toward the east,
    // the north and the zenith, which its rates are formed from.
    double east = 0, north = 0, up = 0;
};

// The direction of a sample known by its altitude and azimuth alone.
SunSample withDirection(SunSample s) {
    const double h = s.altitude * degreeFactor, a = s.azimuth * degreeFactor;
    const double ch = std::cos(h);
    s.east = ch * std::sin(a);
    s.north = ch * std::cos(a);
    s.up = std::sin(h);
    return s;
}

// A change of the Sun's state: where it comes out or goes behind.
struct Crossing {
    double t = 0;
    bool emerges = false;
};

// The Sun's declination and hour angle, radians, from contact I on: both
// change at a steady rate over a transit to well below an arcsecond (the
// declination's second difference over eight hours is a few thousandths
// of one), which is what the Sun is followed by; the crossings are then
// set on the Sun's ephemeris.
struct SunTrack {
    double t1 = 0, declination = 0, hourAngle = 0;
    double declinationRate = 0, hourAngleRate = 0;  // radians an hour
    // The declination and its sine and cosine at `tm`, midway from I to
    // IV: from there on they follow by their series in the declination's
    // change, which over a transit stays within a few thousandths of a
    // radian (up to `seriesReach`; beyond it they are formed as they are).
    double tm = 0, midDeclination = 0, sinMid = 0, cosMid = 1;
};
// Radians of declination from the middle: the series' first neglected
// term, reach^5 / 120, is below 1e-16 up to 0.01.
constexpr double seriesReach = 0.01;
constexpr double sixth = 1.0 / 6.0, twelfth = 1.0 / 12.0;

SunTrack sunTrackOf(double t1, const SunDirection& d1, double t4, const SunDirection& d4) {
    SunTrack track{t1, d1.declination, d1.hourAngle, (d4.declination - d1.declination) / (t4 - t1),
                   (d4.hourAngle - d1.hourAngle) / (t4 - t1)};
    track.tm = (t1 + t4) / 2.0;
    track.midDeclination = track.declination + track.declinationRate * (track.tm - t1);
    track.sinMid = std::sin(track.midDeclination);
    track.cosMid = std::cos(track.midDeclination);
    return track;
}

struct Follower {
    const ElementSet& e;
    const ObserverSite& site;
    const HorizonLine& line;
    double sinPhi, cosPhi;
    SunTrack track;
    double turnRate;  // the hour angle's, degrees an hour

    // The Sun's direction and altitude from its declination, `x` from the
    // track's middle, and its hour angle, radians; the azimuth is left to
    // withClearance.
    SunSample positionOf(double t, double x, double declination, double ha) const {
        double sd, cd;
        if (std::fabs(x) < seriesReach) {
            // sin and cos of the middle's declination plus x, to x^4.
            const double x2 = x * x;
            const double c = 1.0 - x2 * 0.5 * (1.0 - x2 * twelfth), s = x * (1.0 - x2 * sixth);
            sd = track.sinMid * c + track.cosMid * s;
            cd = track.cosMid * c - track.sinMid * s;
        } else {
            sd = std::sin(declination);
            cd = std::cos(declination);
        }
        const double sh = std::sin(ha), ch = std::cos(ha);
        SunSample s;
        s.t = t;
        s.east = -(cd * sh);
        s.north = sd * cosPhi - cd * sinPhi * ch;
        s.up = sinPhi * sd + cosPhi * cd * ch;
        s.altitude = std::asin(std::clamp(s.up, -1.0, 1.0)) * radianFactor;
        return s;
    }

    // The Sun on its track, its direction and altitude alone.
    SunSample positionAt(double t) const {
        const double x = track.declinationRate * (t - track.tm);
        return positionOf(t, x, track.midDeclination + x, track.hourAngle + track.hourAngleRate * (t - track.t1));
    }
    // The azimuth, the skyline there and the clearance added to a position.
    SunSample withClearance(SunSample s) const {
        s.azimuth = std::atan2(s.east, s.north) * radianFactor;
        if (s.azimuth < 0.0) s.azimuth += 360.0;
        s.horizon = horizonAltitudeAt(line.profile, line.degreeIndex, s.azimuth);
        s.clearance = clearanceOf(line, s.altitude, s.horizon, false);
        return s;
    }
    // The Sun on its track.
    SunSample at(double t) const { return withClearance(positionAt(t)); }

    // The Sun from its ephemeris, off the track: the declination and hour
    // angle as the report forms them, the rest in plain arithmetic (within
    // a few units of the last place of the report's, far below the
    // crossings' milliseconds).
    SunSample ephemerisAt(double t) const {
        const SunDirection d = sunDirectionAt(e, site, t);
        return withClearance(positionOf(t, d.declination - track.midDeclination, d.declination, d.hourAngle));
    }

    // Degrees an hour, from the Earth's turning alone: the azimuth's
    // turnRate (sin(phi) - cos(phi) tan(h) cos(A)) and the altitude's
    // turnRate cos(phi) sin(A), in the direction's components.
    double azimuthRate(const SunSample& s) const {
        return turnRate * (sinPhi - cosPhi * s.up * s.north / (s.east * s.east + s.north * s.north));
    }
    double altitudeRate(const SunSample& s) const {
        return turnRate * cosPhi * s.east / std::sqrt(s.east * s.east + s.north * s.north);
    }

    // What a crossing is the change of sign of: the clearance; or, under a
    // minimum altitude (the clearance the lower of the two), its skyline
    // term or its minimum altitude's, each smooth where the clearance has
    // a kink at their meeting.
    enum class Term { clearance, skyline, minimum };
    double termOf(const SunSample& s, Term term) const {
        switch (term) {
            case Term::clearance: return s.clearance;
            case Term::skyline: return skylineApparent(line, s.altitude, false) - s.horizon;
            case Term::minimum: return s.altitude - line.minAltitude.geometric;
        }
        return s.clearance;
    }

    // The rate of the clearance by the sunrise rule, or of the skyline term
    // under a minimum altitude, apparent degrees an hour, against a skyline
    // rising `slope` degrees per degree of azimuth.
    double rate(const SunSample& s, double slope) const {
        const double g = usesLimb(line) ? s.altitude - sunriseAltitude + line.zeroSkyline : s.altitude;
        return skylineApparentSlope(line, g) * altitudeRate(s) - slope * azimuthRate(s);
    }

    // The time in (a, b) where `term` changes sign: false position with the
    // Illinois modification, as altitude_crossings refines.
    double crossing(const SunSample& a, const SunSample& b, Term term = Term::clearance) const {
        const double va = termOf(a, term), vb = termOf(b, term);
        double ta = a.t, fa = va, tb = b.t, fb = vb, c = ta;
        // The last two values found (not halved), for the term's slope.
        double t0 = a.t, f0 = va, t1 = b.t, f1 = vb;
        int side = 0;
        for (int i = 0; i < crossingIterations; ++i) {
            const double next = (fa * tb - fb * ta) / (fa - fb);
            const double change = std::fabs(next - c);
            c = next;
            if ((i > 0 && change < crossingTolerance) || !(c > ta && c < tb)) break;
            const double fc = termOf(at(c), term);
            t0 = t1;
            f0 = f1;
            t1 = c;
            f1 = fc;
            if ((fc > 0.0) == (fb > 0.0)) {
                tb = c;
                fb = fc;
                if (side == -1) fa /= 2.0;
                side = -1;
            } else {
                ta = c;
                fa = fc;
                if (side == 1) fb /= 2.0;
                side = 1;
            }
        }
        // A secant step on the Sun's ephemeris from the track's crossing.
        const double slope = (f1 - f0) / (t1 - t0);
        if (slope != 0.0 && std::isfinite(slope)) c -= termOf(ephemerisAt(c), term) / slope;
        return std::clamp(c, a.t, b.t);
    }

    // From a to b along a straight stretch of skyline rising `slope`
    // degrees per degree of azimuth: a crossing where the clearance changes
    // sign, two where it turns back to its sign between. None where the
    // Sun stays on its side throughout: its altitude between a's and b's,
    // the skyline between theirs and those of the points a and b are taken
    // at, from `lowest` to `highest`.
    void stretch(const SunSample& a, const SunSample& b, double slope, double lowest, double highest,
                 std::pmr::vector<Crossing>& out) const {
        if (usesLimb(line)) {
            skylineStretch(a, b, Term::clearance, slope, lowest, highest, out);
            return;
        }
        // The minimum altitude's term rises or falls with the altitude
        // throughout: where it is not above 0 the Sun is hidden, where it
        // is the skyline's term alone tells the Sun's side.
        const bool clearA = termOf(a, Term::minimum) > 0.0, clearB = termOf(b, Term::minimum) > 0.0;
        if (clearA && clearB) {
            skylineStretch(a, b, Term::skyline, slope, lowest, highest, out);
        } else if (clearA != clearB) {
            const SunSample z = at(crossing(a, b, Term::minimum));
            const bool skylineClear = termOf(z, Term::skyline) > 0.0;
            if (clearB && skylineClear) out.push_back({z.t, true});
            if (clearA) skylineStretch(a, z, Term::skyline, slope, lowest, highest, out);
            else skylineStretch(z, b, Term::skyline, slope, lowest, highest, out);
            if (clearA && skylineClear) out.push_back({z.t, false});
        }
    }

    // stretch on the sign of `term`, which has no kink between a and b:
    // the clearance by the sunrise rule, or the skyline's term where the
    // Sun is above the minimum altitude throughout.
    void skylineStretch(const SunSample& a, const SunSample& b, Term term, double slope, double lowest,
                        double highest, std::pmr::vector<Crossing>& out) const {
        const double va = termOf(a, term), vb = termOf(b, term);
        const bool clear = va > 0.0;
        const bool changes = clear != (vb > 0.0);
        // The term falls with the skyline at most as much as the skyline
        // rises, and rises with the Sun's altitude.
        const bool aLower = a.altitude < b.altitude;
        const SunSample &lower = aLower ? a : b, &higher = aLower ? b : a;
        const double vLower = aLower ? va : vb, vHigher = aLower ? vb : va;
        if (!changes && (clear ? vLower - (std::max({highest, a.horizon, b.horizon}) - lower.horizon) > leapMargin
                               : vHigher + (higher.horizon - std::min({lowest, a.horizon, b.horizon})) < -leapMargin))
            return;
        if (b.t - a.t > longestStretch && lower.altitude < curvedRefraction) {
            const SunSample m = at((a.t + b.t) / 2.0);
            skylineStretch(a, m, term, slope, lowest, highest, out);
            skylineStretch(m, b, term, slope, lowest, highest, out);
            return;
        }
        if (changes) {
            out.push_back({crossing(a, b, term), !clear});
            return;
        }
        const double ra = rate(a, slope), rb = rate(b, slope);
        if (clear ? !(ra < 0.0 && rb > 0.0) : !(ra > 0.0 && rb < 0.0)) return;
        const SunSample m = at(a.t + ra / (ra - rb) * (b.t - a.t));
        if ((termOf(m, term) > 0.0) == clear) return;
        out.push_back({crossing(a, m, term), !clear});
        out.push_back({crossing(m, b, term), clear});
    }

    // Of the moments from `outer` toward `inner`, the Sun's altitude rising
    // or falling throughout, one where the Sun is still beyond the range of
    // the skyline's thresholds and near its edge: nothing between it and
    // `outer` can cross the skyline. `outer` itself where it is within the
    // range or the edge is not reached.
    SunSample rangeEdge(const SunSample& outer, const SunSample& inner) const {
        double level;
        if (outer.altitude > line.high + rangeMargin) level = line.high + rangeMargin / 2.0;
        else if (outer.altitude <= line.low - rangeMargin) level = line.low - rangeMargin / 2.0;
        else return outer;
        const double fo = outer.altitude - level;
        double ta = outer.t, fa = fo, tb = inner.t, fb = inner.altitude - level;
        if ((fb > 0.0) == (fo > 0.0) || std::fabs(fo) < edgeReach) return outer;
        SunSample best = outer;  // a position on the track once `moved`
        bool moved = false;
        // A first step on the altitude's rate at `outer`, aimed halfway into
        // the reach, then false position.
        const double rate = altitudeRate(outer);
        double t = rate != 0.0 ? outer.t - (fo - std::copysign(edgeReach / 2.0, fo)) / rate : ta;
        for (int i = 0; i < edgeIterations; ++i) {
            if (!((t > ta && t < tb) || (t < ta && t > tb))) t = (fa * tb - fb * ta) / (fa - fb);
            const SunSample c = positionAt(t);
            t = ta;
            const double fc = c.altitude - level;
            if ((fc > 0.0) == (fo > 0.0)) {
                best = c;
                moved = true;
                if (std::fabs(fc) < edgeReach) break;
                ta = c.t;
                fa = fc;
            } else {
                tb = c.t;
                fb = fc;
            }
        }
        return moved ? withClearance(best) : outer;
    }

    // From a to b, the Sun's altitude and azimuth each rising or falling
    // throughout: a stretch from each of the profile's points the Sun's
    // azimuth passes to the next, where the Sun is within the range of the
    // skyline's thresholds.
    void follow(const SunSample& first, const SunSample& last, std::pmr::vector<Crossing>& out) const {
        const SunSample a = rangeEdge(first, last), b = rangeEdge(last, first);
        if (!(a.t < b.t)) return;
        const double dir = azimuthRate(a) + azimuthRate(b) < 0.0 ? -1.0 : 1.0;
        // Degrees along the Sun's way from a's azimuth, the one of `near`'s turn.
        const auto along = [&](const SunSample& s, double near) {
            return near + halfTurnRemainder(dir * (s.azimuth - a.azimuth) - near);
        };
        double sweep = turnRemainder(dir * (b.azimuth - a.azimuth) + 720.0);
        if (360.0 - sweep < pointTolerance) sweep = 0.0;  // turned back by a hair at a cut
        const auto slopeBetween = [&](const SunSample& p, double op, const SunSample& q, double oq) {
            return oq - op > 1e-9 ? (q.horizon - p.horizon) / (dir * (oq - op)) : 0.0;
        };

        const std::vector<HorizonPoint>& points = line.profile.points;
        const std::size_t n = points.size();
        // The first point past a's azimuth the way the Sun goes.
        std::size_t k;
        if (dir > 0.0) {
            k = static_cast<std::size_t>(std::upper_bound(points.begin(), points.end(), a.azimuth,
                                                          [](double x, const HorizonPoint& q) { return x < q.azimuth; }) -
                                         points.begin()) % n;
        } else {
            const std::size_t below = static_cast<std::size_t>(
                std::lower_bound(points.begin(), points.end(), a.azimuth,
                                 [](const HorizonPoint& q, double x) { return q.azimuth < x; }) - points.begin());
            k = below == 0 ? n - 1 : below - 1;
        }
        const auto following = [&](std::size_t q) { return dir > 0.0 ? (q + 1) % n : (q == 0 ? n - 1 : q - 1); };
        const auto distanceOf = [&](std::size_t q) {
            return turnRemainder(dir * (points[q].azimuth - a.azimuth) + 720.0);
        };
        SunSample p = a;
        double op = 0.0;
        // The moment of a point's azimuth d along: a step on the azimuth's
        // rate from p's moment, then false position between it and b. A
        // moment near enough is taken where the Sun is so far from the
        // skyline that the point's own could not differ in side, unless
        // `onPoint`.
        const auto momentOf = [&](std::size_t point, double d, double& os, bool onPoint) {
            SunSample lo = p, hi = b, s = p;
            double olo = op, ohi = sweep;
            os = op;
            const double rate = dir * azimuthRate(p);
            double t = rate > 0.0 ? p.t + (d - op) / rate : -1.0;
            for (int j = 0; j < pointIterations; ++j) {
                if (!(t > lo.t && t < hi.t)) t = lo.t + (d - olo) / (ohi - olo) * (hi.t - lo.t);
                s = at(t);
                os = along(s, d);
                const double off = std::fabs(os - d);
                if (off < pointTolerance || (!onPoint && off < line.pointSpan[point] / 4.0 &&
                                             std::fabs(s.clearance) > 2.0 * line.pointSlope[point] * off))
                    break;
                if (os < d) {
                    lo = s;
                    olo = os;
                } else {
                    hi = s;
                    ohi = os;
                }
                t = -1.0;
            }
            return s;
        };
        // Whether the Sun stays on p's side of the skyline all the way to q:
        // its altitude between theirs (it rises or falls throughout), the
        // skyline between the lowest and highest of theirs and the points'
        // between, `low` and `high`.
        const auto staysOnSide = [&](const SunSample& q, double low, double high) {
            if (p.clearance > 0.0)
                return clearanceOf(line, std::min(p.altitude, q.altitude), std::max({high, p.horizon, q.horizon}),
                                   false) > leapMargin;
            return clearanceOf(line, std::max(p.altitude, q.altitude), std::min({low, p.horizon, q.horizon}), false) <
                   -leapMargin;
        };
        std::size_t leapFrom = 0;  // no leap is tried before as many points, past one that failed
        // The skyline at the points the way from p may pass: the one p is
        // taken at and those since.
        double spanLow = p.horizon, spanHigh = p.horizon;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t point = k;
            k = following(k);
            const double d = distanceOf(point);
            if (!(d > op)) continue;
            if (!(d < sweep)) break;
            // Where the Sun, on the altitude's slope at p, stays clear of
            // the points ahead or below them by leapAhead and as much again
            // as it comes nearer, a leap over them: to b where none is left
            // before it, else to the last (its moment found on the point,
            // as the way from there is followed without a leap). Taken where
            // the Sun there is found on p's side of all of them; otherwise
            // the way is followed from p, with no leap tried again before
            // the last.
            if (i >= leapFrom && std::fabs(p.clearance) > leapAhead) {
                const double perDegree = altitudeRate(p) / (dir * azimuthRate(p));
                const bool clear = p.clearance > 0.0;
                double low = spanLow, high = spanHigh;
                std::size_t last = point, passed = 0, q = point;
                bool toEnd = false;
                for (std::size_t m = i; m < n; ++m) {
                    const double dq = distanceOf(q);
                    if (!(dq < sweep)) {
                        toEnd = true;
                        break;
                    }
                    const double change = perDegree * (dq - op);
                    const double ahead = p.altitude + change - line.pointThreshold[q];
                    const double needed = leapAhead + std::fabs(change);
                    if (!(clear ? ahead > needed : ahead < -needed)) break;
                    low = std::min(low, points[q].altitude);
                    high = std::max(high, points[q].altitude);
                    last = q;
                    ++passed;
                    q = following(q);
                }
                if (toEnd && staysOnSide(b, low, high)) return;
                if (passed > 1) {
                    double os;
                    const SunSample s = momentOf(last, distanceOf(last), os, true);
                    if (s.t > p.t && s.t < b.t && staysOnSide(s, low, high)) {
                        p = s;
                        op = os;
                        spanLow = spanHigh = points[last].altitude;
                        k = following(last);
                        i += passed - 1;
                        continue;
                    }
                }
                leapFrom = i + std::max<std::size_t>(passed, 1);
            }
            spanLow = std::min(spanLow, points[point].altitude);
            spanHigh = std::max(spanHigh, points[point].altitude);
            double os;
            const SunSample s = momentOf(point, d, os, false);
            if (!(s.t > p.t && s.t < b.t)) continue;
            stretch(p, s, slopeBetween(p, op, s, os), spanLow, spanHigh, out);
            p = s;
            op = os;
            spanLow = spanHigh = points[point].altitude;
        }
        stretch(p, b, slopeBetween(p, op, b, sweep), spanLow, spanHigh, out);
    }
};

}  // namespace

double sunClearAbove(double horizon, const MinimumAltitude& minAltitude) {
    if (minAltitude.asked == 0.0) return sunriseAltitude + (skylineGeometric(horizon) - skylineGeometric(0.0));
    return std::max(skylineGeometric(horizon), minAltitude.geometric);
}

HorizonLine horizonLineOf(const HorizonProfile& profile, const MinimumAltitude& minAltitude) {
    HorizonLine line;
    line.profile = profile;
    line.degreeIndex = horizonDegreeIndexOf(profile);
    line.minAltitude = minAltitude;
    line.zeroSkyline = skylineGeometric(0.0);
    line.lowestSkyline = skylineGeometric(lowestRefractedSkyline);
    line.high = sunClearAbove(highestHorizon(profile), minAltitude);
    line.low = sunClearAbove(lowestHorizon(profile), minAltitude);
    const std::vector<HorizonPoint>& p = profile.points;
    const std::size_t n = p.size();
    std::vector<double> slope(n), span(n);  // of the stretch from each point to the next
    for (std::size_t i = 0; i < n; ++i) {
        const HorizonPoint &a = p[i], &b = p[(i + 1) % n];
        span[i] = b.azimuth > a.azimuth ? b.azimuth - a.azimuth : b.azimuth + 360.0 - a.azimuth;
        slope[i] = std::fabs(b.altitude - a.altitude) / span[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t before = i == 0 ? n - 1 : i - 1;
        line.pointSlope.push_back(std::max(slope[i], slope[before]));
        line.pointSpan.push_back(std::min(span[i], span[before]));
        line.pointThreshold.push_back(sunClearAbove(p[i].altitude, minAltitude));
    }
    return line;
}

double sunClearance(const HorizonLine& line, double altitude, double horizon) {
    return clearanceOf(line, altitude, horizon, true);
}

HorizonView sunAgainstHorizon(const ElementSet& e, const ObserverSite& site, const SitePlan& plan,
                              const HorizonProfile& profile) {
    return sunAgainstHorizon(e, site, plan, horizonLineOf(profile, plan.minAltitude));
}

HorizonView sunAgainstHorizon(const ElementSet& e, const ObserverSite& site, const SitePlan& plan,
                              const HorizonLine& line) {
    HorizonView view;
    // The clearance at each event in plain arithmetic where it is formed
    // for its state, NaN where the Sun's altitude alone decides it; the
    // state by the exact clearance where the plain one is too near 0 to
    // tell.
    std::array<double, 5> eventClearance;
    for (int i = 0; i < 5; ++i) {
        const EventPlan& ev = plan.events[i];
        view.horizonAltitude[i] = horizonAltitudeAt(line.profile, line.degreeIndex, ev.sunAzimuth);
        eventClearance[i] = std::numeric_limits<double>::quiet_NaN();
        const SurelySide side = surelySideOf(line, ev.sunGeometricAltitude);
        bool clearThere = side == SurelySide::clear;
        if (side == SurelySide::undecided) {
            eventClearance[i] = clearanceOf(line, ev.sunGeometricAltitude, view.horizonAltitude[i], false);
            clearThere = std::fabs(eventClearance[i]) > surelyMargin
                             ? eventClearance[i] > 0.0
                             : sunClearance(line, ev.sunGeometricAltitude, view.horizonAltitude[i]) > 0.0;
        }
        view.seen[i] = ev.solution.converged && clearThere;
    }
    if (plan.visibility == Visibility::noTransit) return view;
    const EventPlan &first = plan.events[0], &fourth = plan.events[4];
    const double t1 = first.solution.t, t4 = fourth.solution.t;
    if (!(t1 < t4)) return view;
    const SunDirection d1 = sunDirectionAt(e, site, t1), d4 = sunDirectionAt(e, site, t4);
    const SunTrack track = sunTrackOf(t1, d1, t4, d4);
    const double h1 = d1.hourAngle, h4 = d4.hourAngle;
    const Follower sun{e,
                       site,
                       line,
                       std::sin(site.phi),
                       std::cos(site.phi),
                       track,
                       track.hourAngleRate * radianFactor};

    // The moments the Sun's altitude turns (culminations, hour angle a whole
    // number of half turns) and its azimuth does (elongations, where the
    // hour angle's cosine is tan(latitude) / tan(declination)): between two,
    // both rise or fall throughout. The hour angle is linear in time to far
    // below a second.
    // The cuts, the Sun at them and the crossings of a piece in storage on
    // the stack, for all but a transit of many turns.
    std::array<std::byte, 2048> storage;
    std::pmr::monotonic_buffer_resource arena(storage.data(), storage.size());
    std::pmr::vector<double> cuts(&arena);
    cuts.reserve(8);  // I, IV and the few turns between: no regrowing
    cuts.push_back(t1);
    const auto cutAtHourAngle = [&](double h) {
        if (h > h1 && h < h4) cuts.push_back(t1 + (h - h1) / (h4 - h1) * (t4 - t1));
    };
    if (h1 < h4) {
        for (double k = std::floor(h1 / halfTurn) + 1.0; k * halfTurn < h4; k += 1.0) cutAtHourAngle(k * halfTurn);
        // tan(latitude) / tan(declination), the declination's midway.
        const double r = sun.sinPhi * track.cosMid / (sun.cosPhi * track.sinMid);
        if (std::fabs(r) < 1.0) {
            const double turn = std::acos(r);
            for (const double base : {turn, -turn})
                for (double k = std::floor((h1 - base) / wholeTurn) + 1.0; base + k * wholeTurn < h4; k += 1.0)
                    cutAtHourAngle(base + k * wholeTurn);
        }
    }
    std::sort(cuts.begin() + 1, cuts.end());
    cuts.push_back(t4);

    // The Sun at each cut: at I and IV the plan's own, between them on the
    // track; its altitude at once, the rest formed when a piece from there
    // is followed.
    struct CutSample {
        SunSample sun;
        bool formed = true;
    };
    std::pmr::vector<CutSample> samples(cuts.size(), &arena);
    for (std::size_t i = 1; i + 1 < cuts.size(); ++i) samples[i] = {sun.positionAt(cuts[i]), false};
    samples.front() = {{.altitude = first.sunGeometricAltitude}, false};
    samples.back() = {{.altitude = fourth.sunGeometricAltitude}, false};
    const auto planned = [&](const EventPlan& ev, int event) {
        const double horizon = view.horizonAltitude[event];
        const double clearance = std::isnan(eventClearance[event])
                                     ? clearanceOf(line, ev.sunGeometricAltitude, horizon, false)
                                     : eventClearance[event];
        return withDirection({ev.solution.t, ev.sunGeometricAltitude, ev.sunAzimuth, horizon, clearance});
    };
    const auto sampleAt = [&](std::size_t i) -> const SunSample& {
        if (!samples[i].formed) {
            samples[i].sun = i == 0                     ? planned(first, 0)
                             : i + 1 == samples.size() ? planned(fourth, 4)
                                                       : sun.withClearance(samples[i].sun);
            samples[i].formed = true;
        }
        return samples[i].sun;
    };
    // Clear or hidden throughout a piece whose altitudes are all above the
    // skyline's highest threshold or at its lowest or below.
    enum class Side { clear, hidden, undecided };
    const auto sideOf = [&](std::size_t i) {
        const double lo = std::min(samples[i].sun.altitude, samples[i + 1].sun.altitude),
                     hi = std::max(samples[i].sun.altitude, samples[i + 1].sun.altitude);
        return lo > line.high ? Side::clear : hi <= line.low ? Side::hidden : Side::undecided;
    };

    bool clear = false;
    double openedAt = 0;
    const auto become = [&](bool c, double t) {
        if (c == clear) return;
        if (c) openedAt = t;
        else view.visible.push_back({openedAt, t});
        clear = c;
    };
    std::pmr::vector<Crossing> crossings(&arena);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const Side side = sideOf(i);
        if (side != Side::undecided) {
            become(side == Side::clear, cuts[i]);
            continue;
        }
        const SunSample& a = sampleAt(i);
        become(a.clearance > 0.0, cuts[i]);
        crossings.clear();
        sun.follow(a, sampleAt(i + 1), crossings);
        for (const Crossing& c : crossings) become(c.emerges, c.t);
    }
    become(false, t4);
    double hours = 0;
    for (const SunInterval& s : view.visible) hours += s.to - s.from;
    view.visibleSeconds = hours * 3600.0;
    return view;
}

}  // namespace tr
