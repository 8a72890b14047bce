#include "economy_fixture.h"
#include <gtest/gtest.h>
