package tilkotest;

// A host class that lacks every method the game calls.
public class NoMethods {
}
