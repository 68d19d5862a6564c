#include "report/route_listing.h"

#include <memory>
#include <string>

#include "platform/colours.h"
#include "report/report_format.h"
#include "screens/text_screens.h"
#include "values/fixed_text.h"
#include "values/text_format.h"

namespace wayplan {

namespace {

constexpr std::size_t cellCapacity = 9;
constexpr std::size_t columnWidths[9] = {8, 10, 9, 9, 10, 7, 8, 8, 8};
constexpr const char* columnLabels[9] = {"Airway:", "Nav-Aid:", "Freq.:", "Radial:", "Distance:",
                                         "Range:",  "North:",   "East:",  "Height:"};
constexpr int rowsPerScreen = 20;
constexpr const char* footnoteMark = "    *)      ";

std::string routeRow(const std::string (&cells)[9]) {
  std::string row;
  for (std::size_t i = 0; i < 9; ++i)
    row += rightAligned(FixedText<cellCapacity>(cells[i]).view(), columnWidths[i]);
  return row;
}

std::string headingLine() {
  std::string line;
  for (std::size_t i = 0; i < 9; ++i) line += rightAligned(columnLabels[i], columnWidths[i]);
  return line;
}

std::string pointRow(const Waypoint& point, bool last) {
  const std::string cells[9] = {
      point.airway.str(),
      point.ident.str(),
      point.isAirport() ? "" : fixedPoint(point.frequency, 2, 7),
      last ? "" : integerText(point.radialOut) + "/" + integerText(point.radialIn),
      point.legDistance == 0 ? "" : integerText(point.legDistance),
      point.range == 0 ? "" : integerText(point.range),
      integerText(point.north),
      integerText(point.east),
      integerText(point.height),
  };
  return routeRow(cells);
}

// The total's label overruns the Radial column so that its figure ends under the Distance column.
std::string totalLine(std::int32_t totalDistance) {
  return rightAligned("       ", columnWidths[0]) + rightAligned("       ", columnWidths[1]) +
         rightAligned("   Total Distance:", columnWidths[3]) +
         rightAligned(integerText(totalDistance), columnWidths[4]);
}

bool hasNoDirection(const IlsStation& station) {
  return station.direction >= 1000.0;
}

std::string ilsRow(const IlsStation& station) {
  std::string row = rightAligned(station.ident.view(), 6) + fixedPoint(station.frequency, 2, 10);
  if (hasNoDirection(station))
    row += rightAligned(footnoteMark, 15) + fixedPoint(station.slope, 1, 7);
  else
    row += fixedPoint(station.direction, 1, 12) + fixedPoint(station.slope, 1, 10);
  row += rightAligned(std::string(1, station.dme), 6) +
         rightAligned(integerText(station.range), 8) +
         rightAligned(integerText(station.touchdownNorth), 12) +
         rightAligned(integerText(station.touchdownEast), 12);
  return row;
}

// One key read, the key itself unused.
void keyPause(Console& console) {
  showKeyBar(console, 25, 25, "Press any Key...");
  console.readKey();
  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::blue);
  console.gotoXY(1, 25);
  console.write(std::string(25, ' '));
}

}  // namespace

void writeRouteListing(Platform& platform, const IlsList& ilsList,
                       const WaypointList& designedRoute, std::int32_t totalDistance) {
  Console& console = platform.console;
  // One run at a time writes the folder's listing and log, from here to the run's end; the
  // listing is created only once this run holds them.
  platform.files.claimOutputs(logFileName);
  // The log is opened first: when it cannot be, the listing of an earlier run is still intact.
  const std::unique_ptr<TextOutput> log = platform.files.appendText(logFileName);
  const std::unique_ptr<TextOutput> listing = platform.files.createText(listingFileName);
  ReportWriter report(console, *listing, *log);

  console.setWindow(1, 1, 80, 25);
  console.clearWindow();

  report.line(dateLine(platform.clock.now()));
  console.writeLine();

  const Ident first = designedRoute.empty() ? Ident() : designedRoute.front().ident;
  const Ident last = designedRoute.empty() ? Ident() : designedRoute.back().ident;
  const LineText title = "Route Information from " + first.str() + " to " + last.str();
  report.line(centredLine(title.view()));
  report.rule('-');
  report.line(headingLine());
  report.rule('-');

  int screenRows = 0;
  for (auto point = designedRoute.begin(); point != designedRoute.end(); ++point) {
    const std::string row = pointRow(*point, std::next(point) == designedRoute.end());
    if (screenRows >= rowsPerScreen) {
      keyPause(console);
      screenRows = 0;
      console.writeLine();
    }
    report.line(row);
    ++screenRows;
  }
  report.rule('-');
  report.line(totalLine(totalDistance));
  report.rule('=');

  const int row = console.whereY();
  keyPause(console);
  report.filesLine("");
  console.gotoXY(1, row);
  console.writeLine();

  const std::string ilsTail = last.str() + ":";
  report.filesLine("                     ILS-Navaids at " + ilsTail);
  report.screenLine("                        ILS-Navaids at " + ilsTail);
  report.rule('-');
  report.line(" Name   Frequency    Direction    Slope   DME   Range    TD North    TD East");
  report.rule('-');
  bool marked = false;
  for (const IlsStation& station : ilsList) {
    report.line(ilsRow(station));
    marked = marked || hasNoDirection(station);
  }
  if (marked) {
    report.line("");
    report.line("  *): For direction, run TERRAMAP");
  }

  keyPause(console);
  report.line("");
  listing->close();
  log->close();
}

}  // namespace wayplan
