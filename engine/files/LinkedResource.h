/* Resources linked in as bytes, where the system has no resource section
 * (Linux): the stub image's object library defines the function (the source
 * stub/EmbedImage.cmake writes), engine/files/Resource.cpp looks resources up with it. */
#ifndef KAGIROKU_ENGINE_LINKED_RESOURCE_H
#define KAGIROKU_ENGINE_LINKED_RESOURCE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bytes of the resource `name` ("DAT1": the stub image), their count in
 * *size; NULL for any other name. A program that does not link the image has
 * no definition: engine/files/Resource.cpp takes the symbol as weak and finds it null. */
const unsigned char* kagiroku_linked_resource(const char* name, size_t* size);

#ifdef __cplusplus
}
#endif

#endif
