#pragma once
// The whole drawing layer.
#include "d2canvas/d2d/factory.h"
#include "d2canvas/d2d/geometry.h"
#include "d2canvas/d2d/object.h"
#include "d2canvas/d2d/target.h"
#include "d2canvas/d2d/types.h"
