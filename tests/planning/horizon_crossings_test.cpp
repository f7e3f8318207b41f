// The Sun against horizon profiles during a transit: the intervals it is
// clear of the skyline against sampling its altitude and azimuth every
// second from I to IV (the azimuth and the threshold formed here on their
// own), for profiles from flat to one the Sun's track crosses three times.
#include "planning/horizon_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contact/circumstances.h"
#include "contact/relative_position.h"
#include "elements/element_file.h"

namespace tr {
namespace {

ElementSet shipped(const char* code) { return loadElementSet(code, {TRANSIT_DATA_DIR}); }

constexpr double pi = 3.14159265358979323846;

// The geometric altitude whose refracted one is `apparent`, by bisection on
// the report's refraction.
double geometricByBisection(double apparent) {
    double lo = apparent - 2, hi = apparent + 0.01;
    for (int i = 0; i < 200; ++i) {
        const double m = (lo + hi) / 2;
        (apparentAltitude(m) < apparent ? lo : hi) = m;
    }
    return (lo + hi) / 2;
}

// The centre's geometric altitude that clears a skyline at `horizon`: the
// upper limb by the sunrise rule carried with the refraction, or the centre.
double clearAbove(double horizon, double minAltitude) {
    const auto g = [](double a) { return a >= -1 ? geometricByBisection(a) : a + geometricByBisection(-1) + 1; };
    if (minAltitude == 0) return -0.833 + g(horizon) - g(0);
    return std::max(g(horizon), g(minAltitude));
}

// The skyline at `az` from the points, linearly between them round the
// circle, by a walk of its own.
double skylineAt(std::vector<HorizonPoint> p, double az) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const HorizonPoint a = p[i], b = p[(i + 1) % p.size()];
        const double span = std::fmod(b.azimuth - a.azimuth + 360, 360), along = std::fmod(az - a.azimuth + 360, 360);
        if (along <= span) return a.altitude + (b.altitude - a.altitude) * along / span;
    }
    return p[0].altitude;
}

struct Sampled {
    std::vector<double> changes;  // times (hours) where the state changes
    double seconds = 0;           // clear of the skyline
    bool clearAtStart = false;
};

// Whether the Sun is clear of the skyline at t (hours from t0).
bool clearAt(const ElementSet& e, const ObserverSite& site, const std::vector<HorizonPoint>& points, double t,
             double minAltitude) {
    const RelativePosition p = relativePositionAt(e, site, t);
    const double dec = p.sunDeclination, ha = p.sunHourAngle, phi = site.phi;
    const double h = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(ha));
    double az = std::atan2(-std::cos(dec) * std::sin(ha),
                           std::sin(dec) * std::cos(phi) - std::cos(dec) * std::sin(phi) * std::cos(ha)) * 180 / pi;
    if (az < 0) az += 360;
    return h * 180 / pi > clearAbove(skylineAt(points, az), minAltitude);
}

Sampled sample(const ElementSet& e, const ObserverSite& site, const std::vector<HorizonPoint>& points, double t1,
               double t4, double minAltitude, double stepSeconds) {
    Sampled s;
    bool previous = false;
    const int n = static_cast<int>((t4 - t1) * 3600 / stepSeconds);
    for (int k = 0; k <= n; ++k) {
        const double t = k == n ? t4 : t1 + k * stepSeconds / 3600;
        const bool clear = clearAt(e, site, points, t, minAltitude);
        if (k == 0) s.clearAtStart = clear;
        else if (clear != previous) s.changes.push_back(t);
        if (k > 0 && clear && previous) s.seconds += (t - (t1 + (k - 1) * stepSeconds / 3600)) * 3600;
        previous = clear;
    }
    return s;
}

struct Case {
    std::string name;
    const char* code;
    double latitude, eastLongitude, minAltitude;
    std::vector<HorizonPoint> points;
    std::size_t crossings;  // expected emergences and disappearances, so that the case shows what it is for
};

// 72 points from 0 to 12 degrees, alternately high and low.
std::vector<HorizonPoint> jagged() {
    std::vector<HorizonPoint> points;
    for (int k = 0; k < 72; ++k) points.push_back({k * 5.0, static_cast<double>((k * 7) % 13)});
    return points;
}

// A point every degree, low and uneven (0 to 1.5 degrees), with a wall of
// 15 degrees from 276 to 300 and a notch in it at 290: where the Sun is led
// past the low points it must still stop at the wall and see the notch.
std::vector<HorizonPoint> lowWithWall() {
    std::vector<HorizonPoint> points;
    for (int k = 0; k < 360; ++k) points.push_back({static_cast<double>(k), (k % 4) * 0.5});
    for (int k = 276; k <= 300; ++k) points[k].altitude = k == 290 ? 0.0 : 15.0;
    return points;
}

TEST(HorizonCrossings, IntervalsAgainstSamplingEverySecond) {
    const std::vector<Case> cases = {
        {"flat at 0, Berlin", "m16", 52.5, 13.4, 0, {{0, 0}, {180, 0}}, 0},
        {"flat at 0, sets during the transit", "m16", 40, 23.7, 0, {{0, 0}, {180, 0}}, 1},
        {"flat at 0 with --min-altitude 10", "m16", 52.5, 13.4, 10, {{0, 0}, {180, 0}}, 1},
        {"a wall at 10 degrees in the east, New York", "m16", 40.7, -74.0, 0,
         {{0, 0}, {40, 0}, {50, 25}, {110, 25}, {120, 0}}, 1},
        {"a wall in the west with a notch", "m16", 52.5, 13.4, 0,
         {{0, 0}, {275, 0}, {278, 15}, {289, 15}, {290, 0}, {292, 0}, {293, 15}, {330, 15}, {335, 0}}, 3},
        {"a skyline crossing the Sun's track three times", "m16", 52.5, 13.4, 0,
         {{0, 0}, {250, 0}, {270, 25}, {280, 10}, {290, 12}, {300, 3}, {310, 0}}, 3},
        // The Sun at about 12 degrees an hour of azimuth passes a gap of
        // 0.06 degrees in under 20 s.
        {"a wall in the west with a gap the Sun passes in seconds", "m16", 52.5, 13.4, 0,
         {{0, 0}, {275, 0}, {278, 15}, {291.46, 15}, {291.49, 0}, {291.52, 15}, {330, 15}, {335, 0}}, 3},
        {"a jagged skyline of 72 points, the Sun low in the north-east", "m16", 77, -150, 0, jagged(), 8},
        {"the same skyline, the Sun rising through it", "m16", 40, -100, 0, jagged(), 1},
        {"the same skyline with --min-altitude 4", "m16", 40, -100, 4, jagged(), 1},
        {"a low skyline of a point a degree with a notched wall, Berlin", "m16", 52.5, 13.4, 0, lowWithWall(), 3},
        {"the same with --min-altitude 2", "m16", 52.5, 13.4, 2, lowWithWall(), 3},
        // The Sun comes out through a notch for 150 s while the minimum
        // altitude, not the skyline, hides it at one end of the stretch.
        {"steep walls with --min-altitude 4, the Sun low in the north", "m16", 72.78, -159.44, 4,
         {{34.198, 0.62}, {42.065, 10.894}, {138.333, 2.291}, {308.758, 17.886}, {322.596, 7.523}, {331.064, 1.156}},
         3},
        // Low in the north-east along one stretch of 12 degrees for hours,
        // the Sun comes out for 45 minutes at most 0.15 degrees above the
        // skyline: the refraction turns the clearance twice in the stretch.
        {"a steep stretch the low Sun follows for hours", "m16", -31.87, -77.51, 0,
         {{4.591, 0.483}, {58.131, 15.278}, {70.069, -0.313}, {113.795, 3.579}, {116.011, 11.991}, {121.219, 1.145},
          {127.855, 11.623}, {154.231, 12.051}, {156.095, 13.604}, {167.805, 0.335}, {167.977, 15.937},
          {170.637, 2.585}, {173.263, 5.830}, {197.814, 2.520}, {209.588, 10.404}, {215.390, 0.387},
          {221.062, 2.839}, {244.005, 19.360}, {249.223, 14.840}, {278.669, 2.868}, {282.480, 1.795},
          {322.639, -0.635}},
         3},
    };
    const ElementSet e = shipped("m16");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObserverSite site = buildObserverSiteEast(c.latitude, c.eastLongitude, 0, e.deltaT);
        const SitePlan plan = planSite(e, site, minimumAltitudeOf(c.minAltitude));
        std::string problem;
        const HorizonProfile profile = *horizonProfileOf(c.points, problem);
        const HorizonView view = sunAgainstHorizon(e, site, plan, profile);
        const double t1 = plan.events[0].solution.t, t4 = plan.events[4].solution.t;
        const Sampled s = sample(e, site, c.points, t1, t4, c.minAltitude, 1.0);
        std::vector<double> changes;
        for (const SunInterval& v : view.visible) {
            EXPECT_LE(v.from, v.to);
            if (v.from != t1) changes.push_back(v.from);
            if (v.to != t4) changes.push_back(v.to);
        }
        EXPECT_EQ(changes.size(), c.crossings);
        ASSERT_EQ(changes.size(), s.changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_NEAR(changes[i], s.changes[i], 1.0 / 3600);
            // Set to a few milliseconds: the Sun's state differs 10 ms
            // either side.
            const double ms10 = 0.01 / 3600;
            EXPECT_NE(clearAt(e, site, c.points, changes[i] - ms10, c.minAltitude),
                      clearAt(e, site, c.points, changes[i] + ms10, c.minAltitude))
                << "crossing " << i;
        }
        EXPECT_EQ(!view.visible.empty() && view.visible.front().from == t1, s.clearAtStart);
        EXPECT_NEAR(view.visibleSeconds, s.seconds, 1.0 * (changes.size() + 1));
        // Flat at 0 is the plan's own horizon: the same time visible and
        // the same state at every event.
        if (c.points.size() == 2 && c.points[1].altitude == 0 && c.minAltitude == 0) {
            EXPECT_NEAR(view.visibleSeconds, plan.visibleSeconds, 0.01);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(view.seen[i], plan.events[i].sunUp);
        }
    }
}

TEST(HorizonCrossings, ClearAboveFollowsTheSunriseRuleAndTheMinimumAltitude) {
    EXPECT_EQ(sunClearAbove(0, minimumAltitudeOf(0)), sunriseAltitude);
    for (double a : {-5.0, -1.0, 0.5, 3.0, 10.0, 45.0, 89.0}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(sunClearAbove(a, minimumAltitudeOf(0)), clearAbove(a, 0), 1e-9);
        EXPECT_NEAR(sunClearAbove(a, minimumAltitudeOf(5)), clearAbove(a, 5), 1e-9);
    }
}

}  // namespace
}  // namespace tr
