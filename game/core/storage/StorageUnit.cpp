#include "game/core/storage/StorageUnit.h"

namespace Korvel::Delvmar {

void StorageUnit::Unblock() {
    if (blockState) blockState->SetActive(false);
    if (iconBlockState) iconBlockState->SetActive(false);
}

void StorageUnit::ShowSeparator(bool show) {
    if (separator) separator->SetActive(show);
}

}  // namespace Korvel::Delvmar
