/*
 * The two shared answers, one holding true and one false.
 */
#include "foundation/net/SuccessResponceConverter.h"

const NetworkSuccessAnswer NetworkSuccessAnswer::Success{true};
const NetworkSuccessAnswer NetworkSuccessAnswer::NotSuccess{false};
