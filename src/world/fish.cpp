#include "world/fish.h"

Fish fish[fish_capacity];
int32_t fish_count = 0;
int32_t fish_eaten = 0;
