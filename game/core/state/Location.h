#pragma once

namespace Korvel::Delvmar {

// One location of the shaft; defined with the cave world. The bus only passes it along.
class Location;

}  // namespace Korvel::Delvmar
