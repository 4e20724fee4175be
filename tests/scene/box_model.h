#pragma once
// A prop model for collision tests: a box 200 wide (x), 100 high (y), 200 deep (z), centred on
// its origin in x and z and standing on y = 0.

#include "world/assets/obj_model.h"

namespace morvath::testing {

inline ObjModel boxModel() {
    ObjModel model;
    for (double x : {-100.0, 100.0})
        for (double y : {0.0, 100.0})
            for (double z : {-100.0, 100.0}) {
                RenderVertex v;
                v.x = x, v.y = y, v.z = z;
                model.vertices.push_back(v);
            }
    return model;
}

}  // namespace morvath::testing
