#pragma once
// The one place that pulls in the OpenGL entry points (libepoxy resolves them at run time).
#include <epoxy/gl.h>
