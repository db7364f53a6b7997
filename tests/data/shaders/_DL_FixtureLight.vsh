float funcLightFalloff(float d) {
    return 1.0 / (1.0 + d * d);
}
