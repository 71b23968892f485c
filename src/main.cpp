// The brisklet executable: window or headless front end over the engine.
int main() { return 0; }
