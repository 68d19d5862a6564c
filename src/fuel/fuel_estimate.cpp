#include "fuel/fuel_estimate.h"

#include <memory>
#include <optional>
#include <string>

#include "fuel/performance.h"
#include "report/report_format.h"
#include "report/route_listing.h"
#include "screens/text_screens.h"
#include "values/text_format.h"

namespace wayplan {

namespace {

constexpr int lowestLevel = 100;
constexpr int highestLevel = 350;
constexpr int levelStep = 10;
constexpr int warningPauseMs = 3000;

// An integer after optional leading blanks and an optional sign, with nothing behind it.
std::optional<std::int32_t> parseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Writes the prompt at (column, row), puts the cursor `back` columns before its end and reads.
std::string ask(Console& console, int column, int row, std::string_view prompt, int back,
                std::size_t capacity) {
  console.gotoXY(column, row);
  console.write(prompt);
  if (back > 0) console.gotoXY(console.whereX() - back, console.whereY());
  return console.readLine(capacity);
}

AircraftPerformance askAircraft(Console& console) {
  for (;;) {
    std::string answer =
        ask(console, 5, 2, "Aircraft (737, 747, 767 or 320 - Default: 737):      ", 5, 5);
    if (answer.empty()) answer = "737";
    if (const auto aircraft = findAircraft(answer)) return *aircraft;
  }
}

struct Payload {
  std::string text;
  std::int32_t value = 0;
};

Payload askPayload(Console& console, const AircraftPerformance& aircraft) {
  const std::string prompt =
      "Payload (Default: " + std::string(aircraft.defaultPayloadText) + "): ";
  for (;;) {
    std::string answer = ask(console, 5, 4, prompt, 0, 6);
    if (answer.empty()) answer = aircraft.defaultPayloadText;
    if (const auto value = parseInteger(answer)) return {answer, *value};
  }
}

struct DepartureTime {
  FixedText<5> text;
  int hours = 0;
  int minutes = 0;
};

DepartureTime askDepartureTime(Console& console) {
  for (;;) {
    std::string answer = ask(console, 5, 7, "Departure Time (Default: 00:00) :         ", 8, 5);
    if (answer.empty()) answer = "00:00";
    if (answer.size() >= 2 && answer[1] == ':') answer.insert(0, "0");
    const FixedText<5> text = answer;
    const std::string_view view = text.view();
    const auto hours = parseInteger(view.substr(0, 2));
    const auto minutes = parseInteger(view.size() > 3 ? view.substr(3, 2) : std::string_view());
    if (!hours || !minutes || *hours < 0 || *hours >= 24 || *minutes < 0 || *minutes >= 60)
      continue;
    return {text, *hours, *minutes};
  }
}

int askFlightLevel(Console& console) {
  for (;;) {
    std::string answer =
        ask(console, 5, 9, "Flight Level (between 100 and 350 - Default: 240):      ", 5, 5);
    if (answer.empty()) answer = "240";
    const auto level = parseInteger(answer);
    if (level && *level >= lowestLevel && *level <= highestLevel) return *level;
  }
}

void warnLevelTooHigh(Console& console) {
  console.gotoXY(5, 5);
  console.write(keyBell);
  console.write("Flight Level too high for given distance - please reduce it!");
  console.delay(warningPauseMs);
  console.clearWindow();
}

void showDistanceTooShort(Console& console) {
  console.gotoXY(15, 5);
  console.write(keyBell);
  console.write("*** Distance too short for High Altitude Flight - ***");
  console.gotoXY(15, 6);
  console.write("        *** No Fuel Estimate possible ! ***");
  console.delay(warningPauseMs);
  console.clearWindow();
}

struct Dialogue {
  AircraftPerformance aircraft;
  Payload payload;
  DepartureTime departure;
  Ident from, to;
  std::int32_t fromHeight = 0, toHeight = 0;
  std::int32_t totalDistance = 0;
};

void writeBlock(Platform& platform, ReportWriter& report, const Dialogue& dialogue, int level,
                const Estimate& estimate) {
  static constexpr std::size_t widths[estimateColumns] = {12, 13, 15, 15, 20};
  report.line("");
  report.rule('=');
  report.line(dateLine(platform.clock.now()));
  report.line(centredLine("Estimate Fuel and Time from " + dialogue.from.str() + " to " +
                          dialogue.to.str()));
  report.rule('-');
  report.line(centredLine(" Aircraft: " + std::string(dialogue.aircraft.name) + ",   Payload: " +
                          dialogue.payload.text + ",   Speed: " + estimate.speedText + " = " +
                          estimate.machText + " M,   Flight Level: " + std::to_string(level)));
  report.line(centredLine("Total Distance: " + std::to_string(dialogue.totalDistance) +
                          ",   Departure Time: " + dialogue.departure.text.str()));
  report.line("");
  report.line("               Fuel Flow:          Fuel:          Time:      Absolute Time:");
  report.rule('-');
  for (const auto& row : estimate.table) {
    std::string line;
    for (std::size_t i = 0; i < estimateColumns; ++i)
      line += rightAligned(row[i].view(), widths[i]);
    report.line(line);
  }
  report.rule('-');
  report.line(rightAligned("Sum:", 25) + rightAligned(estimate.totalFuelText.view(), 15) +
              rightAligned(estimate.totalTimeText, 15));
  report.rule('-');
}

// The flight level after Page Up or Page Down, or nullopt when the user goes on.
std::optional<int> stepFlightLevel(Console& console, int level) {
  console.gotoXY(2, console.whereY());
  console.write(" Change Flight Level: PgeUp/PgeDown - Continue with any other Key...");
  for (;;) {
    if (console.readKey() != 0) return std::nullopt;
    const int code = console.readKey();
    if (code == scan::pageDown && level - levelStep >= lowestLevel) return level - levelStep;
    if (code == scan::pageUp && level + levelStep <= highestLevel) return level + levelStep;
  }
}

}  // namespace

void fuelEstimate(Platform& platform, const WaypointList& designedRoute,
                  std::int32_t totalDistance) {
  Console& console = platform.console;
  showTitleBox(console);
  Dialogue dialogue;
  if (!designedRoute.empty()) {
    dialogue.from = designedRoute.front().ident;
    dialogue.fromHeight = designedRoute.front().height;
    dialogue.to = designedRoute.back().ident;
    dialogue.toHeight = designedRoute.back().height;
  }
  dialogue.totalDistance = totalDistance;
  // A route without a leg has no distance to fly at any level.
  const bool routeHasLeg = designedRoute.size() >= 2;
  console.clearWindow();
  const std::unique_ptr<TextOutput> listing = platform.files.appendText(listingFileName);
  const std::unique_ptr<TextOutput> log = platform.files.appendText(logFileName);
  ReportWriter report(console, *listing, *log);

  dialogue.aircraft = askAircraft(console);
  dialogue.payload = askPayload(console, dialogue.aircraft);
  dialogue.departure = askDepartureTime(console);
  int level = askFlightLevel(console);

  for (;;) {
    console.clearWindow();
    const std::int32_t shortest = minimumDistance(level, dialogue.fromHeight, dialogue.toHeight);
    if (!routeHasLeg || totalDistance <= shortest) {
      if (level == lowestLevel || !routeHasLeg) {
        showDistanceTooShort(console);
        listing->close();
        log->close();
        return;
      }
      warnLevelTooHigh(console);
      level = askFlightLevel(console);
      continue;
    }
    const Estimate estimate = computeEstimate(
        {dialogue.aircraft, dialogue.payload.value, dialogue.departure.hours,
         dialogue.departure.minutes, level, totalDistance, dialogue.fromHeight, dialogue.toHeight});
    console.clearWindow();
    writeBlock(platform, report, dialogue, level, estimate);
    const std::optional<int> next = stepFlightLevel(console, level);
    if (!next) break;
    level = *next;
  }
  report.filesLine("");
  report.filesLine(std::string(80, '*'));
  listing->close();
  log->close();
}

}  // namespace wayplan
