// Horizon profiles as files: a table of azimuth and altitude (commas,
// semicolons or blanks between, `#` comments, a heading line allowed), the
// same with labels as a panorama tool writes them ("az=123.4 alt=5.6",
// "Az: 123.4  Alt: 5.6"), and the horizon outputs of the European
// Commission's PVGIS tool in CSV (tab-separated, "A  H_hor ..." columns
// after a few lines about the site) and JSON (outputs.horizon_profile, a
// list of {"A", "H_hor"}), whose azimuth A counts from south, west
// positive.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/horizon_profile.h"

namespace tr {

// The largest horizon file read, bytes.
inline constexpr std::size_t largestHorizonFile = 1 << 20;

struct HorizonReading {
    std::optional<HorizonProfile> profile;
    // What is wrong, the line named ("line 4: azimuth 400 is outside
    // 0..360"); empty when read.
    std::string problem;
    std::string form;  // "table", "PVGIS CSV", "PVGIS JSON"
};

// The profile in `text`, in whichever of the forms it is.
HorizonReading parseHorizon(std::string_view text);

// The most a profile given inline (parseInlineHorizon) may hold.
inline constexpr std::size_t largestInlineHorizon = 4096;   // bytes
inline constexpr std::size_t mostInlineHorizonPoints = 360;

// The profile written inline, "az:alt,az:alt,..." (degrees; blanks around
// the numbers allowed), as a request's parameter gives it: taken into the
// same record and checked by the same rules as a file's, a problem naming
// the point ("point 3: azimuth 400 is outside 0..360"); more than
// largestInlineHorizon bytes or mostInlineHorizonPoints points is refused.
HorizonReading parseInlineHorizon(std::string_view text);

// The profile of points given as numbers (a program's list of azimuth and
// altitude pairs, degrees), checked by the rules of a file's, a problem
// naming the point from 1 ("point 3: altitude 95 is outside -5..90"; NaN
// is outside every range).
HorizonReading horizonOfPoints(std::vector<HorizonPoint> points);

// The file `path` read and parsed; a file over largestHorizonFile bytes or
// one that cannot be read is refused. Problems name the file.
HorizonReading readHorizonFile(const std::string& path);

}  // namespace tr
