// The sky dome without the Milky Way picture: the triangles of the dome whose part of the picture
// is black (see sun/SkyDome.inc). Reading the picture per pixel is a large share of a software
// rasteriser's frame.
#pragma queue Sky
#pragma blend off
#pragma zwrite off
#pragma ztest always
#pragma cull off

#include "sun/SkyDome.inc"
