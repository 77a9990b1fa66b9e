#include "platform/engine/Log.h"

int main() {
    engine::LogInfo("Delvmar");
    return 0;
}
