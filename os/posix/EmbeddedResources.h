// One bitmap embedded in a module of the Linux twin, as the generated resource sources write it.
#pragma once

extern "C" {
struct KvrEmbeddedResource {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};
}
