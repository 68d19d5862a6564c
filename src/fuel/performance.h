#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "values/fixed_text.h"

namespace wayplan {

// The constants of one airliner; the flows are per engine and hour.
struct AircraftPerformance {
  std::string_view name;
  int engines;
  std::string_view defaultPayloadText;
  std::int32_t defaultPayload;
  std::int32_t baseWeight;
  int climbRate;  // hundreds of feet per minute
  int climbFuelDivisor;
  std::int32_t reserveFuel;
  // Takeoff, Departure, Climb, Enroute (unused: see the quadratic), Descend, Approach, Landing,
  // Climb end.
  std::array<std::int32_t, 8> fuelFlow;
  // Enroute flow a x FL^2 + b x FL + c.
  double enrouteA, enrouteB, enrouteC;
};

// The four airliners; nullopt for any other text (exact match, no blanks, no case folding).
std::optional<AircraftPerformance> findAircraft(std::string_view name);

// The shortest route (nautical miles) that allows climbing to and descending from the level.
std::int32_t minimumDistance(int flightLevel, std::int32_t departureHeight,
                             std::int32_t destinationHeight);

// Knots at the flight level: 640 - Round((FL - 100) / 4).
std::int32_t speedOfSound(int flightLevel);

inline constexpr std::size_t estimateRows = 8;
inline constexpr std::size_t estimateColumns = 5;
using EstimateCell = FixedText<12>;
// Name, fuel flow, fuel, time, absolute time per phase from Takeoff to Reserve.
using EstimateTable = std::array<std::array<EstimateCell, estimateColumns>, estimateRows>;

struct EstimateInput {
  AircraftPerformance aircraft;
  std::int32_t payload = 0;
  int departureHours = 0;
  int departureMinutes = 0;
  int flightLevel = 0;
  std::int32_t totalDistance = 0;
  std::int32_t departureHeight = 0;
  std::int32_t destinationHeight = 0;
};

struct Estimate {
  std::string speedText;
  std::string machText;
  EstimateTable table;
  FixedText<6> totalFuelText;
  std::string totalTimeText;
};

// The table of fuel and times; meant for routes longer than minimumDistance.
Estimate computeEstimate(const EstimateInput& input);

}  // namespace wayplan
