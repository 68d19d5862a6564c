// The route a listing or a log holds, as the exporter reads it back from the report's fixed
// columns, and the GPX it becomes.
#include <gtest/gtest.h>

#include <string>

#include "import/route_export.h"

namespace wayplan {
namespace {

const std::string report =
    "07/03/2001, 09:05\r\n"
    "                     Route Information from KSFO  to KLAX \r\n" +
    std::string(80, '-') + "\r\n" +
    " Airway:  Nav-Aid:   Freq.:  Radial: Distance: Range:  North:   East: Height:\r\n" +
    std::string(80, '-') + "\r\n" +
    "     V23     KSFO              73/73                    16512   16512      13\r\n"
    "   J501A     SFO     115.80  130/310        68     40   16512   16512       7\r\n"
    "             SNS     117.30  124/306        76    130   16102   16779      80\r\n"
    "             KLAX                                       14957   17930     126\r\n" +
    std::string(80, '-') + "\r\n" + "                     Total Distance:       305\r\n" +
    std::string(80, '=') + "\r\n";

TEST(RouteExport, TheRowsOfTheRouteTable) {
  const auto route = lastRouteOf(report);
  ASSERT_TRUE(route);
  ASSERT_EQ(route->size(), 4u);
  EXPECT_EQ((*route)[0].ident, "KSFO");
  EXPECT_FALSE((*route)[0].frequency);
  EXPECT_EQ((*route)[1].ident, "SFO");
  EXPECT_DOUBLE_EQ(*(*route)[1].frequency, 115.80);
  EXPECT_EQ((*route)[2].north, 16102);
  EXPECT_EQ((*route)[2].east, 16779);
  EXPECT_EQ((*route)[3].ident, "KLAX");
  EXPECT_EQ((*route)[3].east, 17930);
}

TEST(RouteExport, TheLastWholeTableOfALog) {
  std::string other = report;
  other.replace(other.find(" SNS "), 5, " OAK ");
  const std::string estimate = "\r\n" + std::string(80, '=') + "\r\n  Aircraft: 747\r\n";
  EXPECT_EQ((*lastRouteOf(other + estimate + report + estimate))[2].ident, "SNS");
  EXPECT_EQ((*lastRouteOf(report + other))[2].ident, "OAK");
  // A table cut off before its closing line is no route; the whole one before it is.
  const std::string cut = report.substr(0, report.find("             KLAX"));
  EXPECT_EQ((*lastRouteOf(other + cut))[2].ident, "OAK");
  EXPECT_FALSE(lastRouteOf(cut));
  EXPECT_FALSE(lastRouteOf(""));
  EXPECT_FALSE(lastRouteOf("no listing at all\n"));
}

TEST(RouteExport, TheGpxRoute) {
  const GridProjection grid({37.6187, -122.375}, 600);
  const std::string gpx = gpxRoute(*lastRouteOf(report), grid);
  EXPECT_EQ(gpx.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"", 0), 0u);
  EXPECT_NE(gpx.find("xmlns=\"http://www.topografix.com/GPX/1/1\""), std::string::npos);
  EXPECT_NE(gpx.find("<name>KSFO to KLAX</name>"), std::string::npos);
  EXPECT_NE(gpx.find("<rtept lat=\"37.618700\" lon=\"-122.375000\">\n      <name>KSFO</name>\n    "
                     "</rtept>"),
            std::string::npos)
      << gpx;
  EXPECT_NE(gpx.find("<name>SFO</name>\n      <desc>115.80 MHz</desc>"), std::string::npos);
  std::size_t points = 0;
  for (std::size_t at = gpx.find("<rtept "); at != std::string::npos;
       at = gpx.find("<rtept ", at + 1))
    ++points;
  EXPECT_EQ(points, 4u);
}

}  // namespace
}  // namespace wayplan
