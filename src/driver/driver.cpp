#include "driver/driver.h"

#include "fuel/fuel_estimate.h"
#include "load/input_files.h"
#include "load/scenery_scan.h"
#include "maps/route_design.h"
#include "platform/colours.h"
#include "platform/program_end.h"
#include "report/route_legs.h"
#include "report/route_listing.h"
#include "screens/mouse_gateway.h"
#include "screens/program_values.h"
#include "screens/text_screens.h"
#include "select/choose_airports.h"

namespace wayplan {

namespace {

constexpr const char* driverLabels[] = {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"};
constexpr const char* fontLabel = "Small";

void runPhases(Platform& platform) {
  Console& console = platform.console;
  ProgramValues values;

  showTitleBox(console);
  registerGraphics(platform);
  values.mousePresent = resetMouse(platform);

  const Configuration configuration = readConfiguration(platform);
  if (configuration.scaleSetting == '2') values.mapGridUnitsPerNm = 7.4;

  WaypointList navaidList = makeRecordList<Waypoint>(platform.store);
  {
    const WaypointList airportList = readAirportList(platform, configuration.airportListFile.str());
    checkOutputFiles(platform);
    navaidList = chooseAirports(platform, airportList);
  }  // the airport list is released right after the selection

  const AreaBounds flightArea = computeFlightArea(platform, navaidList);
  IlsList ilsList = scanScenery(platform, configuration.sceneryFiles, flightArea, navaidList);

  WaypointList designedRoute = designRoute(platform, values, navaidList);

  console.setWindow(1, 1, 80, 25);
  showTitleBox(console);
  refreshRoutePoints(navaidList, designedRoute);
  navaidList.clear();
  askAirways(platform, designedRoute);
  values.totalDistance = computeLegs(designedRoute);

  writeRouteListing(platform, ilsList, designedRoute, values.totalDistance);
  ilsList.clear();

  if (askFuelQuestion(console)) fuelEstimate(platform, designedRoute, values.totalDistance);
  designedRoute.clear();

  askPrintAndSave(platform);
  closeScreen(console);
}

}  // namespace

void registerGraphics(Platform& platform) {
  for (const char* label : driverLabels) {
    const int result = platform.surface.registerDriver(label);
    if (result < 0) stopWithGraphicsError(platform, label, result);
  }
  const int result = platform.surface.registerFont(fontLabel);
  if (result < 0) stopWithGraphicsError(platform, fontLabel, result);
}

void checkOutputFiles(Platform& platform) {
  // In the order the listing opens them.
  platform.files.checkWritable(logFileName, true);
  platform.files.checkWritable(listingFileName, false);
}

bool resetMouse(Platform& platform) {
  std::uint16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0, m5 = 0;
  callMouseDriver(platform.mouse, m1, m2, m3, m4, m5);
  return m1 != 0;
}

bool askFuelQuestion(Console& console) {
  console.gotoXY(5, console.whereY());
  console.write("Calculate Fuel Estimate (Y/N)?  Y");
  console.gotoXY(console.whereX() - 1, console.whereY());
  const std::string answer = console.readLine(1);
  return answer.empty() || upperAscii(answer[0]) != 'N';
}

void askPrintAndSave(Platform& platform) {
  Console& console = platform.console;
  console.clearWindow();
  console.gotoXY(5, 3);
  console.write("Print Route Information (Y/N)?  ");
  const std::string print = console.readLine(1);
  if (!print.empty() && upperAscii(print[0]) == 'Y') {
    if (!platform.printer.printFile(listingFileName)) {
      console.gotoXY(5, 3);
      console.write(std::string(32, ' '));
      console.gotoXY(15, 3);
      console.write('\a');
      console.write("*** Memory error - printing not possible! ***");
    }
  }
  console.gotoXY(5, 6);
  console.write("Save Route Information (Y/N)?  ");
  const std::string save = console.readLine(1);
  console.writeLine();
  if (!save.empty() && upperAscii(save[0]) == 'Y') {
    console.gotoXY(15, 10);
    console.write("Route Information saved in file WAYPLAN.LST...");
    console.writeLine();
    console.delay(3000);
  } else {
    platform.files.remove(listingFileName);
  }
}

void closeScreen(Console& console) {
  console.setWindow(1, 1, 80, 25);
  console.setTextBackground(colour::black);
  console.setTextColor(colour::lightGrey);
  console.clearWindow();
}

std::string runtimeReport(int code, const std::string& what) {
  return "wayplan: run-time error " + std::to_string(code) + ": " + what;
}

std::string stopReport(const ProgramEnd& end) {
  return "wayplan: " + (end.file.empty() ? "" : end.file + ": ") + end.reason;
}

std::string safeLine(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 15];
    } else {
      line += c;
    }
  }
  return line;
}

RunResult runProgram(Platform& platform) {
  try {
    runPhases(platform);
    return {exitNormal, {}};
  } catch (const ProgramEnd& end) {
    // Every message stop, whoever raised it, is said once more where a script or the shell
    // sees it, and ends with the code of its cause.
    if (end.cause != StopCause::none) return {exitCodeFor(end.cause), safeLine(stopReport(end))};
    return {end.code, end.note};
  } catch (const RuntimeFault& fault) {
    const int code = fault.code != 0 ? fault.code : 1;
    return {code, safeLine(runtimeReport(code, fault.what))};
  }
}

}  // namespace wayplan
