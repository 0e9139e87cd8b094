/*
 * Defines the virtual destructor of the renderer interface out of line.
 */
#include "model/KstvUrlRendering.h"

KstvUrlRenderer::~KstvUrlRenderer() = default;
