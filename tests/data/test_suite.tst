title white mates in one on the back rank
sd 4
setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -
solution Rd8!
title the rook takes the loose queen, and this title goes on well past the width of the banner
setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - -
solution Kf1? Ke2?
title black takes the loose rook
setboard 4k3/8/8/3r4/8/8/3Q4/4K3 b - -
solution Rxd2
title the key to avoid is the best move
setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - -
solution Rxd5?
end
title never reached
solution Rxd5
