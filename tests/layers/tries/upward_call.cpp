// A kit source that declares a function of ui by hand and calls it: it
// builds, and links wherever ui is linked too.
void draw_frame();

int fence_try() {
  draw_frame();
  return 0;
}
