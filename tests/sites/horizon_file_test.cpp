// Horizon profiles read from the forms they come in (a plain table, a
// panorama tool's labelled lines, PVGIS's CSV and JSON), and refused with
// the line named.
#include "sites/horizon_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tr {
namespace {

std::string fixture(const std::string& name) { return std::string(TRANSIT_SITES_FIXTURES) + "/" + name; }

TEST(HorizonFile, ReadsEachForm) {
    struct Case {
        const char* file;
        const char* form;
        std::size_t points;
        double azimuth, altitude;  // a point's altitude read back at its azimuth
    };
    for (const Case& c : {Case{"plain_horizon.csv", "table", 4, 90, 10.5},
                          Case{"panorama_horizon.txt", "table", 3, 120.5, 4.25},
                          Case{"pvgis_horizon.csv", "PVGIS CSV", 48, 225, 8.4},
                          Case{"pvgis_horizon.json", "PVGIS JSON", 48, 225, 8.4}}) {
        SCOPED_TRACE(c.file);
        const HorizonReading r = readHorizonFile(fixture(c.file));
        ASSERT_TRUE(r.profile) << r.problem;
        EXPECT_EQ(r.form, c.form);
        EXPECT_EQ(r.profile->points.size(), c.points);
        EXPECT_DOUBLE_EQ(horizonAltitudeAt(*r.profile, c.azimuth), c.altitude);
    }
    // PVGIS counts from south, west positive: its A = -135 (south-east) is
    // our 45, where the ridge is lowest.
    const HorizonReading pvgis = readHorizonFile(fixture("pvgis_horizon.json"));
    EXPECT_DOUBLE_EQ(horizonAltitudeAt(*pvgis.profile, 45), 0.4);
    EXPECT_DOUBLE_EQ(horizonAltitudeAt(*pvgis.profile, 0), 0.4);
}

TEST(HorizonFile, RefusesWithTheLineNamed) {
    for (const auto& [file, words] : {std::pair{"bad_azimuth.csv", "line 4: azimuth 400 is outside 0..360"},
                                      std::pair{"bad_altitude.txt", "line 2: altitude 95 is outside -5..90"},
                                      std::pair{"one_point.csv", "at least two points"}}) {
        SCOPED_TRACE(file);
        const HorizonReading r = readHorizonFile(fixture(file));
        EXPECT_FALSE(r.profile);
        EXPECT_NE(r.problem.find(words), std::string::npos) << r.problem;
        EXPECT_NE(r.problem.find(file), std::string::npos) << r.problem;
    }
    for (const auto& [text, words] :
         {std::pair{"0 1\n90 x\n", "line 2: \"x\" is not a number"},
          std::pair{"0 1\n90 2 3\n", "line 2: needs an azimuth and an altitude"},
          std::pair{"{\"outputs\":{\"horizon_profile\":[{\"A\":0,\"H_hor\":1},{\"A\":10,\"H_hor\":-6}]}}",
                    "horizon_profile entry 2: altitude -6 is outside -5..90"},
          std::pair{"{\"outputs\":{}}", "no outputs.horizon_profile"},
          std::pair{"A\tH_hor\n-180\t1\n0\t100\n", "line 3: altitude 100"}}) {
        SCOPED_TRACE(text);
        const HorizonReading r = parseHorizon(text);
        EXPECT_FALSE(r.profile);
        EXPECT_NE(r.problem.find(words), std::string::npos) << r.problem;
    }
}

// The inline form is the table's record: the same points read the same,
// and a fault is refused in the words a file's line gets.
TEST(HorizonFile, ReadsTheInlineFormAsTheTable) {
    const HorizonReading table = parseHorizon("0,1\n90,10.5\n180,2\n270,0\n");
    const HorizonReading inlined = parseInlineHorizon("0:1, 90:10.5,180:2,270:0");
    ASSERT_TRUE(inlined.profile) << inlined.problem;
    ASSERT_EQ(inlined.profile->points.size(), table.profile->points.size());
    for (double az = 0; az < 360; az += 7.5)
        EXPECT_EQ(horizonAltitudeAt(*inlined.profile, az), horizonAltitudeAt(*table.profile, az)) << az;

    std::string most, over;
    for (int i = 0; i < 360; ++i) most += (i ? "," : "") + std::to_string(i) + ":1";
    EXPECT_TRUE(parseInlineHorizon(most).profile);
    for (const auto& [text, words] :
         {std::pair{std::string("0:1,400:2"), std::string("point 2: azimuth 400 is outside 0..360")},
          std::pair{std::string("0:1,90:95"), std::string("point 2: altitude 95 is outside -5..90")},
          std::pair{std::string("10:1"), std::string("a horizon needs at least two points at different azimuths")},
          std::pair{std::string("0:1,0:2"), std::string("a horizon needs at least two points")},
          std::pair{std::string("0:1,90"), std::string("point 2: \"90\" is not azimuth:altitude in degrees")},
          std::pair{std::string("0:1,,90:2"), std::string("point 2: \"\" is not azimuth:altitude")},
          std::pair{std::string("0:x,90:2"), std::string("point 1: \"0:x\" is not azimuth:altitude")},
          std::pair{most + ",0:2", std::string("more than 360 points")},
          std::pair{std::string(4097, ' '), std::string("larger than 4096 bytes")}}) {
        SCOPED_TRACE(text.substr(0, 40));
        const HorizonReading r = parseInlineHorizon(text);
        EXPECT_FALSE(r.profile);
        EXPECT_NE(r.problem.find(words), std::string::npos) << r.problem;
    }
    // The file's reader words the same point's fault the same way.
    EXPECT_NE(parseHorizon("0 1\n400 2\n").problem.find("azimuth 400 is outside 0..360"), std::string::npos);
}

// Points given as numbers are the table's record too, folded and ordered
// the same; a bad one is named by its place in the list, and NaN is
// refused as out of range (it compares false with every bound).
TEST(HorizonFile, TakesPointsGivenAsNumbersAsTheTable) {
    const HorizonReading table = parseHorizon("0,1\n90,10.5\n180,2\n270,0\n");
    const HorizonReading given = horizonOfPoints({{270, 0}, {360, 1}, {90, 10.5}, {180, 2}});
    ASSERT_TRUE(given.profile) << given.problem;
    ASSERT_EQ(given.profile->points.size(), table.profile->points.size());
    for (double az = 0; az < 360; az += 7.5)
        EXPECT_EQ(horizonAltitudeAt(*given.profile, az), horizonAltitudeAt(*table.profile, az)) << az;
    // No limit of the inline form's: a profile of every tenth of a degree.
    std::vector<HorizonPoint> fine;
    for (int i = 0; i < 3600; ++i) fine.push_back({i / 10.0, 1});
    EXPECT_TRUE(horizonOfPoints(fine).profile);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [points, words] :
         {std::pair{std::vector<HorizonPoint>{{0, 1}, {400, 2}}, std::string("point 2: azimuth 400 is outside 0..360")},
          std::pair{std::vector<HorizonPoint>{{0, 1}, {-1, 2}}, std::string("point 2: azimuth -1 is outside 0..360")},
          std::pair{std::vector<HorizonPoint>{{0, 95}, {90, 2}}, std::string("point 1: altitude 95 is outside -5..90")},
          std::pair{std::vector<HorizonPoint>{{0, 1}, {90, -6}}, std::string("point 2: altitude -6 is outside -5..90")},
          std::pair{std::vector<HorizonPoint>{{0, 1}, {nan, 2}}, std::string("point 2: azimuth nan is outside")},
          std::pair{std::vector<HorizonPoint>{{10, 1}}, std::string("a horizon needs at least two points")},
          std::pair{std::vector<HorizonPoint>{}, std::string("a horizon needs at least two points")}}) {
        const HorizonReading r = horizonOfPoints(points);
        EXPECT_FALSE(r.profile);
        EXPECT_NE(r.problem.find(words), std::string::npos) << r.problem;
    }
}

TEST(HorizonFile, RefusesAFileOverOneMegabyte) {
    testsupport::TempDir dir;
    const std::string path = (dir.path / "big.csv").string();
    {
        std::ofstream out(path);
        for (int i = 0; out.tellp() <= static_cast<std::streamoff>(largestHorizonFile); ++i) out << (i % 360) << ",1\n";
    }
    const HorizonReading r = readHorizonFile(path);
    EXPECT_FALSE(r.profile);
    EXPECT_NE(r.problem.find("larger than 1048576 bytes"), std::string::npos) << r.problem;
}

}  // namespace
}  // namespace tr
