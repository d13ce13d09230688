#pragma once
// Everything of the interface layer.
#include "korrin/ui/button.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/event_system.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/text_layout.hpp"
#include "korrin/ui/ui_system.hpp"
