#include "fuel/performance.h"

#include "values/rounding.h"
#include "values/text_format.h"

namespace wayplan {

namespace {

// clang-format off
constexpr AircraftPerformance aircraftTable[] = {
    // name, engines, default payload (text, value), base weight, climb rate, climb fuel
    // divisor, reserve; the eight flows; the enroute a, b and c
    {"737", 2, "20000",  20000,  60000,  20, 200, 5000,
     {9500,  2600, 6500,  0, 1200, 2400, 3600, 4500},  0.025,  -19, 6087.5},
    {"320", 2, "28000",  28000,  85000,  20, 200, 5000,
     {14000, 2700, 6500,  0, 616,  2500, 4000, 5000},  -0.005, -7,  5562.5},
    {"767", 2, "70000",  70000,  180000, 15, 300, 10000,
     {16000, 5000, 13000, 0, 1100, 5000, 6000, 12000}, 0.02,   -15, 8100},
    {"747", 4, "100000", 100000, 380000, 15, 300, 10000,
     {17000, 4500, 14400, 0, 1150, 4200, 6500, 13000}, 0.015,  -13, 7612.5},
};
// clang-format on

enum Phase { takeoff, departure, climb, enroute, descend, approach, landing, reserve };
constexpr std::size_t climbEnd = 7;

constexpr const char* phaseNames[estimateRows] = {"Takeoff:", "Departure:", "Climb:",   "Enroute:",
                                                  "Descend:", "Approach:",  "Landing:", "Reserve:"};
// The fixed durations are kept as texts; their minutes are read back from characters 3-4.
constexpr const char* fixedDurations[estimateRows] = {"0:02", "0:06", "",     "",
                                                      "",     "0:10", "0:05", ""};

struct Duration {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
};

std::string clockText(std::int64_t hours, std::int64_t minutes) {
  return std::to_string(hours) + ":" + twoDigits(static_cast<int>(minutes));
}

std::int64_t minutesOfText(std::string_view text) {
  return (text[2] - '0') * 10 + (text[3] - '0');
}

std::int64_t atLeastZero(std::int64_t value) {
  return value < 0 ? 0 : value;
}

double hundreds(std::int32_t height) {
  return height / 100.0;
}

}  // namespace

std::optional<AircraftPerformance> findAircraft(std::string_view name) {
  for (const AircraftPerformance& aircraft : aircraftTable)
    if (aircraft.name == name) return aircraft;
  return std::nullopt;
}

std::int32_t minimumDistance(int flightLevel, std::int32_t departureHeight,
                             std::int32_t destinationHeight) {
  const double hd = hundreds(departureHeight), ha = hundreds(destinationHeight);
  if (flightLevel <= 220)
    return static_cast<std::int32_t>(roundHalfAway((2 * flightLevel - 80 - hd - ha) * 0.275) + 64);
  return static_cast<std::int32_t>(
      roundHalfAway((360 - hd - ha) * 0.275 + (flightLevel - 220) * 0.35) + 64);
}

std::int32_t speedOfSound(int flightLevel) {
  return static_cast<std::int32_t>(640 - roundHalfAway((flightLevel - 100) / 4.0));
}

Estimate computeEstimate(const EstimateInput& input) {
  const AircraftPerformance& aircraft = input.aircraft;
  const int fl = input.flightLevel;
  const double hd = hundreds(input.departureHeight), ha = hundreds(input.destinationHeight);
  Estimate estimate;

  // A destination at or above 22 000 feet leaves no divisor: such a flight cruises at 420 knots.
  std::int64_t speed = 420;
  if (fl < 220 && 220 - ha > 0) speed = roundHalfAway((fl - hd) / (220 - ha) * 180) + 240;
  estimate.speedText = std::to_string(speed);
  estimate.machText =
      fixedPoint(static_cast<double>(speed) / static_cast<double>(speedOfSound(fl)), 2, 4);

  Duration durations[estimateRows];
  for (std::size_t i = 0; i < estimateRows; ++i)
    if (*fixedDurations[i] != '\0') durations[i].minutes = minutesOfText(fixedDurations[i]);
  durations[climb].minutes = atLeastZero(roundHalfAway((fl - 40 - hd) / aircraft.climbRate));
  // Enroute: M = Round((totalDistance - minimumDistance) / cruise speed x 60) minutes, the
  // distance left beside the climb and the descent flown at cruise speed; H4 = M div 60,
  // M4 = M mod 60.
  const std::int64_t enrouteMinutes =
      roundHalfAway((static_cast<double>(input.totalDistance) -
                     minimumDistance(fl, input.departureHeight, input.destinationHeight)) /
                    static_cast<double>(speed) * 60);
  durations[enroute] = {enrouteMinutes / 60, enrouteMinutes % 60};
  // Descend: M5 = Round((FL - 40 - ha) / 15) minutes, 0 when negative: 1 500 feet a minute from
  // the flight level down to 4 000 feet above the destination, as the climb counts from 4 000
  // feet above the departure.
  durations[descend].minutes = atLeastZero(roundHalfAway((fl - 40 - ha) / 15));

  std::array<std::int64_t, 8> flows{};
  for (std::size_t i = 0; i < flows.size(); ++i) flows[i] = aircraft.fuelFlow[i];
  flows[enroute] =
      roundHalfAway(aircraft.enrouteA * fl * fl + aircraft.enrouteB * fl + aircraft.enrouteC);
  const double payloadFactor =
      1 + (static_cast<double>(input.payload) - aircraft.defaultPayload) /
              (static_cast<double>(aircraft.baseWeight) + aircraft.defaultPayload);
  for (std::size_t i = 0; i < flows.size(); ++i)
    if (i != descend) flows[i] = roundHalfAway(static_cast<double>(flows[i]) * payloadFactor);

  std::int64_t hours = input.departureHours, minutes = input.departureMinutes;
  std::int64_t totalMinutes = 0, totalFuel = aircraft.reserveFuel;
  for (std::size_t i = takeoff; i <= landing; ++i) {
    const Duration& d = durations[i];
    const std::int64_t sum = d.minutes + minutes;
    hours = d.hours + hours + sum / 60;
    minutes = sum % 60;
    if (hours >= 24) hours -= 24;
    totalMinutes += 60 * d.hours + d.minutes;

    std::int64_t fuel;
    std::string flowText = std::to_string(flows[i]);
    if (i == climb) {
      flowText += ".." + std::to_string(flows[climbEnd]);
      const std::int64_t climbProduct = flows[climb] * aircraft.engines * d.minutes;
      fuel = roundHalfAway((1 - 5.0 * static_cast<double>(d.minutes) / aircraft.climbFuelDivisor) *
                           static_cast<double>(climbProduct) / 60);
    } else {
      fuel = roundHalfAway(static_cast<double>(flows[i]) *
                           (static_cast<double>(d.hours) + static_cast<double>(d.minutes) / 60) *
                           aircraft.engines);
    }
    totalFuel += fuel;
    estimate.table[i] = {phaseNames[i], flowText, std::to_string(fuel),
                         clockText(d.hours, d.minutes), clockText(hours, minutes)};
  }
  estimate.table[reserve][0] = phaseNames[reserve];
  estimate.table[reserve][2] = std::to_string(aircraft.reserveFuel);
  estimate.totalFuelText = std::to_string(totalFuel);
  estimate.totalTimeText = clockText(totalMinutes / 60, totalMinutes % 60);
  return estimate;
}

}  // namespace wayplan
