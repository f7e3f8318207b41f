// The Sun against a site's horizon profile during its transit: where it
// comes out from behind the skyline and goes behind it, the intervals it
// is seen in, and whether each event is. Pure.
#pragma once

#include <array>
#include <vector>

#include "model/element_set.h"
#include "planning/minimum_altitude.h"
#include "planning/site_plan.h"
#include "site/horizon_profile.h"
#include "site/observer_site.h"

namespace tr {

// The geometric altitude of the Sun's centre, degrees, above which the Sun
// counts as clear of a skyline at apparent altitude `horizon` (degrees).
// By the sunrise rule (minAltitude.asked 0) the upper limb: the rule's
// -0.833 at a skyline of 0, carried up or down with the refraction at the
// skyline's altitude (held at that of an apparent -1 below it). Otherwise
// the centre: the higher of the skyline's geometric altitude and the
// minimum altitude asked for.
double sunClearAbove(double horizon, const MinimumAltitude& minAltitude);

// A profile made ready for following the Sun against it under one minimum
// altitude: formed once, used for every site.
struct HorizonLine {
    HorizonProfile profile;
    HorizonDegreeIndex degreeIndex;  // of profile
    MinimumAltitude minAltitude;
    // Degrees, geometric: the skyline's at apparent 0 (the sunrise rule's
    // reference) and at apparent -1 (below which the refraction is held).
    double zeroSkyline = 0, lowestSkyline = 0;
    // sunClearAbove of the profile's highest and lowest points: the Sun's
    // centre is surely clear above `high` and surely hidden at `low` or below.
    double high = 0, low = 0;
    // At each of the profile's points: the steeper slope of the two
    // stretches it joins (degrees of altitude per degree of azimuth) and
    // the shorter one's span in azimuth, degrees.
    std::vector<double> pointSlope, pointSpan;
    // sunClearAbove of each of the profile's points.
    std::vector<double> pointThreshold;
};
HorizonLine horizonLineOf(const HorizonProfile& profile, const MinimumAltitude& minAltitude);

// Apparent degrees, positive exactly where the Sun's centre at geometric
// altitude `altitude` is clear of a skyline at apparent `horizon` by
// sunClearAbove: the comparison turned into the skyline's terms, so that
// it takes one refraction and no inversion of it.
double sunClearance(const HorizonLine& line, double altitude, double horizon);

struct SunInterval {
    double from = 0, to = 0;  // hours from t0, from <= to
};

struct HorizonView {
    // The Sun clear of the skyline, in time order, within contacts I to IV;
    // an interval starting at I (ending at IV) holds the Sun clear there.
    std::vector<SunInterval> visible;
    double visibleSeconds = 0;  // the intervals' sum
    // At each event (I, II, greatest, III, IV): the skyline's apparent
    // altitude at the Sun's azimuth, degrees, and whether the Sun is clear
    // of it.
    std::array<double, 5> horizonAltitude{};
    std::array<bool, 5> seen{};
};

// `plan` is planSite's of `site` (the events' azimuths are used) under
// line.minAltitude; nothing is visible without a transit. The transit is
// cut where the Sun's altitude or azimuth turns (culminations, elongations);
// where the Sun's altitude may meet the skyline's range, the Sun is followed
// from one of the profile's points to the next (each point's moment found
// on the Sun's azimuth), a crossing taken where the clearance changes sign
// between two, or on either side of where its slope does (under a minimum
// altitude, the skyline's term on the side of the altitude's crossing of
// the minimum where the Sun is above it, each term smooth); a stretch the
// Sun takes over half an hour low in the sky (where the refraction may turn
// the clearance twice) in halves; it is led past points where its altitude
// keeps it clear of them or below them all the way. All this on the Sun's
// track (its declination and hour angle at
// steady rates from I to IV); each crossing is then set by a secant step
// on the Sun's ephemeris, to a few milliseconds. A notch of any width is
// seen; a straight stretch of skyline the Sun grazes twice between two
// points (touching it for a few seconds) may be missed.
HorizonView sunAgainstHorizon(const ElementSet& e, const ObserverSite& site, const SitePlan& plan,
                              const HorizonLine& line);
// The same, forming the line from the profile and plan.minAltitude.
HorizonView sunAgainstHorizon(const ElementSet& e, const ObserverSite& site, const SitePlan& plan,
                              const HorizonProfile& profile);

}  // namespace tr
